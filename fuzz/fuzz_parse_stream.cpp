// Any bytes through ParseStream: the XML reading and, when it fails, the plain-text one. Nothing
// may crash, leak or leave an exception: a stream of bytes always has a reading.

#include <cstddef>
#include <cstdint>
#include <string>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRSSParser parser(nullptr);
  TStringStream stream(std::string(reinterpret_cast<const char*>(data), size));
  parser.ParseStream(&stream);
  // A second parse frees the first document before it builds the next one.
  parser.ParseStream(&stream);
  for (int i = 0; i < parser.ListedItems->Count(); ++i) {
    const TRSSListedItem* item = parser.ListedItems->GetItem(i);
    // No field holds more than the whole document in UTF-8 (at most three bytes per byte read).
    if (item->Title.size() + item->Link.size() + item->Description.size() > 9 * size + 64) __builtin_trap();
  }
  return 0;
}
