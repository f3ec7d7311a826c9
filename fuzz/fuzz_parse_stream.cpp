// Any bytes through ParseStream: the XML reading and, when it fails, the plain-text one. Nothing
// may crash, leak or leave an exception: a stream of bytes always has a reading.

#include <cstddef>
#include <cstdint>
#include <string>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Stream.h"
#include "platform/xml/XmlToDomParser.h"

namespace {

bool SameItems(const TRSSListedItemCollection& a, const TRSSListedItemCollection& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const TRSSListedItem* x = a.GetItem(i);
    const TRSSListedItem* y = b.GetItem(i);
    if (x->Title != y->Title || x->Link != y->Link || x->Description != y->Description) return false;
  }
  return true;
}

}  // namespace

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
  // The white space the parser's documents leave out changes nothing read: a document that keeps
  // all of it yields the same items.
  TRSSParser keepingAll(nullptr);
  keepingAll.XmlParser->SetKeepsWhiteSpace(nullptr);
  keepingAll.ParseStream(&stream);
  if (!SameItems(*parser.ListedItems, *keepingAll.ListedItems)) __builtin_trap();
  return 0;
}
