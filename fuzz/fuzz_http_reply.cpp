// Any bytes as a server's reply to a GET, through the client's reply reading. Nothing may crash,
// leak or throw anything but the system's own exceptions; the body never holds more than was
// received, the outcome does not depend on how the bytes are cut into reads, and a server that
// falls silent after them in place of closing changes nothing but the failure's class.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/http/HttpReply.h"
#include "platform/http/IdException.h"

namespace {

// The input as the connection would deliver it: at most piece bytes a read (0: as many as the
// reader asks for), then the server's close or, with stall, the end of the read bound.
class TBytesSource : public TReplySource {
 public:
  TBytesSource(std::string_view bytes, size_t piece, bool stall)
      : rest_(bytes), piece_(piece), stall_(stall) {}
  size_t Receive(char* buffer, size_t size) override {
    if (rest_.empty() && stall_) throw EIdReadTimeout(RSReadTimeout);
    const size_t n = std::min({size, piece_ == 0 ? size : piece_, rest_.size()});
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
  size_t piece_;
  bool stall_;
};

struct TOutcome {
  std::string className;  // empty when the reply was read as a success
  std::string message;
  std::string body;
  int64_t position = 0;
  bool operator==(const TOutcome&) const = default;
};

TOutcome Read(std::string_view bytes, size_t piece, bool stall = false) {
  TBytesSource source(bytes, piece, stall);
  TMemoryStream stream;
  TOutcome out;
  try {
    ReadReply(source, &stream);
  } catch (const Exception& e) {
    out.className = e.ClassName();
    out.message = e.Message();
  }
  out.body.assign(stream.Memory(), static_cast<size_t>(stream.Size()));
  out.position = stream.Position();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TOutcome whole = Read(bytes, 0);
  if (whole.body.size() > size || whole.position != static_cast<int64_t>(whole.body.size())) __builtin_trap();
  for (const size_t piece : {1, 7}) {
    if (!(Read(bytes, piece) == whole)) __builtin_trap();
  }
  // A reply complete before the close does not wait for it; any other stops where the bytes do.
  TOutcome stalled = Read(bytes, 3, true);
  if (stalled.className == "EIdReadTimeout") {
    if (stalled.message != RSReadTimeout) __builtin_trap();
    stalled.className = whole.className;
    stalled.message = whole.message;
  }
  if (!(stalled == whole)) __builtin_trap();
  return 0;
}
