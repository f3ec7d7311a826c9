// Any bytes through the plain-text reading alone.

#include <cstddef>
#include <cstdint>
#include <string>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRSSParser parser(nullptr);
  TStringStream stream(std::string(reinterpret_cast<const char*>(data), size));
  stream.Seek(0, TSeekOrigin::soEnd);
  parser.ParseText(&stream);
  // Every item is three lines of the text.
  if (static_cast<size_t>(parser.ListedItems->Count()) * 3 > size + 1) __builtin_trap();
  return 0;
}
