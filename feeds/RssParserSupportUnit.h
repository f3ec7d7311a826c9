#pragma once
// What reading a feed produces (items with title, link and description) and the element kinds
// the feed parser recognises.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Collection.h"

// One feed item. Its fields are read and written directly by the parser and the main window.
class TRSSListedItem : public TCollectionItem {
  TARVIS_COLLECTION_ITEM(TRSSListedItem, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;

  std::string Title;
  std::string Link;
  std::string Description;
};

// The ordered list of items a parse produces; it owns its items.
class TRSSListedItemCollection : public TCollection {
 public:
  // Accepts TRSSListedItem alone (by identity: a derived class is refused too), raising
  // Exception "TRSSListedItemCollection only accepts TRSSListedItem collection Items."
  // before anything is built.
  explicit TRSSListedItemCollection(TCollectionItemClass itemClass);

  TRSSListedItem* Add();
  TRSSListedItem* GetItem(int index) const;
};

// The kind of an element; the field kinds follow one another in the order of the item's fields.
enum TRSSTag : uint8_t { rtOther, rtItem, rtTitle, rtLink, rtDescription };

// The kind an element name yields, compared as a whole without regard to case.
TRSSTag ClassifyTag(std::string_view name);

// Stores value in the field that kind designates; other kinds change nothing.
void SetItemField(TRSSListedItem* item, TRSSTag kind, std::string value);
