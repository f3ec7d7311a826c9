#include "platform/http/HttpReply.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Strings.h"
#include "platform/http/IdException.h"

namespace {

// Limits on what a server may make the client hold before the body: generous for real
// servers, small enough that a hostile one cannot eat memory.
constexpr size_t kMaxLineLength = 64 * 1024;
constexpr int kMaxHeaderLines = 500;
// A Content-Length is a claim, not a promise: the stream is pre-sized only up to this much and
// grows with the bytes that really arrive.
constexpr int64_t kMaxPresize = 8 * 1024 * 1024;
constexpr size_t kBufferSize = 64 * 1024;

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::string Printable(std::string_view s) {
  std::string out;
  for (const char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return out;
}

[[noreturn]] void RaiseClosed() { throw EIdConnClosedGracefully(RSConnectionClosedGracefully); }

[[noreturn]] void RaiseLongLine() {
  throw EIdMalformedReply(Format("Reply line longer than %zu bytes", kMaxLineLength));
}

[[noreturn]] void RaiseTooManyHeaderLines() {
  throw EIdMalformedReply(Format("Reply has more than %d header lines", kMaxHeaderLines));
}

// Buffered reading of one reply from its source.
class TReplyReader {
 public:
  explicit TReplyReader(TReplySource& source) : source_(source), buffer_(kBufferSize) {}

  // One line without its CR LF (a bare LF ends a line too). Empty optional when the server
  // closed the connection before the line began; a line cut off by the close raises.
  std::optional<std::string> ReadLine() {
    std::string line;
    for (;;) {
      if (begin_ == end_ && !Fill()) {
        if (line.empty()) return std::nullopt;
        RaiseClosed();
      }
      const char* start = buffer_.data() + begin_;
      const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      const size_t take = lf != nullptr ? static_cast<size_t>(lf - start) : end_ - begin_;
      // One byte beyond the limit may still be the CR of a line that fits.
      if (line.size() + take > kMaxLineLength + 1) RaiseLongLine();
      line.append(start, take);
      begin_ += take;
      if (lf != nullptr) {
        ++begin_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength) RaiseLongLine();
        return line;
      }
    }
  }

  // A line that must arrive: a close before it raises.
  std::string ReadRequiredLine() {
    std::optional<std::string> line = ReadLine();
    if (!line) RaiseClosed();
    return *line;
  }

  // Copies exactly count bytes into stream; a close before the last byte raises, after the
  // bytes that did arrive have been written.
  void CopyExactly(int64_t count, TStream* stream) {
    while (count > 0) {
      if (begin_ == end_ && !Fill()) RaiseClosed();
      const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(end_ - begin_)));
      stream->WriteBuffer(buffer_.data() + begin_, static_cast<int64_t>(n));
      begin_ += n;
      count -= static_cast<int64_t>(n);
    }
  }

  // Copies everything up to the server's close into stream.
  void CopyToClose(TStream* stream) {
    do {
      stream->WriteBuffer(buffer_.data() + begin_, static_cast<int64_t>(end_ - begin_));
      begin_ = end_;
    } while (Fill());
  }

 private:
  bool Fill() {
    begin_ = 0;
    end_ = source_.Receive(buffer_.data(), buffer_.size());
    return end_ > 0;
  }

  TReplySource& source_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

struct TReplyHead {
  int code = 0;
  std::string statusText;
  bool hasLocation = false;
  bool chunked = false;
  bool hasTransferEncoding = false;
  std::optional<int64_t> contentLength;
};

[[noreturn]] void RaiseBadLength(std::string_view value) {
  throw EIdMalformedReply(Format("Invalid Content-Length in the reply: '%s'", Printable(value).c_str()));
}

// Digits only; a list of equal values (which some proxies send) counts as one value.
int64_t ParseContentLength(std::string_view value) {
  std::optional<int64_t> result;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    const std::string_view item =
        Trim(value.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (item.empty()) RaiseBadLength(value);
    int64_t n = 0;
    for (const char c : item) {
      if (c < '0' || c > '9' || n > (INT64_MAX - (c - '0')) / 10) RaiseBadLength(value);
      n = n * 10 + (c - '0');
    }
    if (result && *result != n) RaiseBadLength(value);
    result = n;
    if (comma == std::string_view::npos) return *result;
    start = comma + 1;
  }
}

// The coding applied last decides the framing; only "chunked" is understood.
bool EndsWithChunked(std::string_view value) {
  const size_t comma = value.rfind(',');
  const std::string_view last = Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
  return SameHttpName(last, "chunked");
}

TReplyHead ReadHead(TReplyReader& reader) {
  TReplyHead head;
  std::optional<std::string> statusLine = reader.ReadLine();
  if (!statusLine) RaiseClosed();
  const size_t space = statusLine->find(' ');
  const std::string afterSpace = space == std::string::npos ? std::string() : statusLine->substr(space + 1);
  head.code = StrToInt(afterSpace.substr(0, afterSpace.find(' ')));
  head.statusText = afterSpace;

  bool hasLength = false;
  std::string lengths;
  for (int count = 0;; ++count) {
    const std::string line = reader.ReadRequiredLine();
    if (line.empty()) break;
    if (count == kMaxHeaderLines) RaiseTooManyHeaderLines();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view name = Trim(std::string_view(line).substr(0, colon));
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (SameHttpName(name, "Location")) {
      head.hasLocation = head.hasLocation || !value.empty();
    } else if (SameHttpName(name, "Transfer-Encoding")) {
      head.hasTransferEncoding = true;
      head.chunked = EndsWithChunked(value);
    } else if (SameHttpName(name, "Content-Length")) {
      // Several Content-Length lines must agree, like the values of one line.
      lengths += (hasLength ? "," : "") + std::string(value);
      hasLength = true;
      if (lengths.size() > 1024) RaiseBadLength(lengths);
    }
  }
  // With a transfer coding the length header is ignored, as HTTP/1.1 requires: trusting it
  // would let a server smuggle bytes past the chunk framing.
  if (hasLength && !head.hasTransferEncoding) head.contentLength = ParseContentLength(lengths);
  return head;
}

[[noreturn]] void RaiseBadChunkSize(std::string_view line) {
  throw EIdMalformedReply(Format("Invalid chunk size in the reply: '%s'", Printable(line).c_str()));
}

int64_t ParseChunkSize(const std::string& line) {
  const std::string_view digits = Trim(std::string_view(line).substr(0, line.find(';')));
  int64_t size = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0 || size > (INT64_MAX >> 4)) RaiseBadChunkSize(line);
    size = size * 16 + digit;
  }
  if (digits.empty()) RaiseBadChunkSize(line);
  return size;
}

void ReadChunkedBody(TReplyReader& reader, TStream* stream) {
  for (;;) {
    const int64_t size = ParseChunkSize(reader.ReadRequiredLine());
    if (size == 0) break;
    reader.CopyExactly(size, stream);
    if (!reader.ReadRequiredLine().empty()) {
      throw EIdMalformedReply("Chunk data longer than its size in the reply");
    }
  }
  // Trailer fields carry nothing the client uses; a close among them loses no body bytes.
  for (int count = 0; count <= kMaxHeaderLines; ++count) {
    const std::optional<std::string> line = reader.ReadLine();
    if (!line || line->empty()) return;
  }
  RaiseTooManyHeaderLines();
}

void PresizeFor(TStream* stream, int64_t length) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
    memory->Reserve(memory->Position() + std::min(length, kMaxPresize));
  }
}

// Replies that never carry a body, whatever their headers say.
bool HasNoBody(int code) { return (code >= 100 && code < 200) || code == 204 || code == 304; }

}  // namespace

bool SameHttpName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void ReadReply(TReplySource& source, TStream* stream) {
  TReplyReader reader(source);
  const TReplyHead head = ReadHead(reader);
  if (HasNoBody(head.code)) {
    // nothing to read
  } else if (head.chunked) {
    ReadChunkedBody(reader, stream);
  } else if (head.contentLength) {
    PresizeFor(stream, *head.contentLength);
    reader.CopyExactly(*head.contentLength, stream);
  } else {
    reader.CopyToClose(stream);
  }

  if (head.code < 200 || head.code > 299 || head.hasLocation) {
    throw EIdProtocolReplyError(head.code, head.statusText);
  }
}
