/*
 * Builds the item collection that a feed parse fills, plus two helpers: one maps an element name
 * to its kind and one stores an element's text in the matching field of an item. The constructor
 * checks the item class before the base collection exists. Add and GetItem hand back items typed
 * as TRSSListedItem.
 */
#include "feeds/RssParserSupportUnit.h"

#include "platform/base/Exception.h"
#include "platform/base/Strings.h"

namespace {

// Runs before the base class is built, so that a refused collection never gets an item list.
TCollectionItemClass AcceptedItemClass(TCollectionItemClass itemClass) {
  if (itemClass != TRSSListedItem::StaticClass()) {
    throw Exception("TRSSListedItemCollection only accepts TRSSListedItem collection Items.");
  }
  return itemClass;
}

}  // namespace

TRSSListedItemCollection::TRSSListedItemCollection(TCollectionItemClass itemClass)
    : TCollection(AcceptedItemClass(itemClass)) {}

// Add goes through a checked cast, so a created item not of the class raises EInvalidCast. GetItem
// casts unchecked and relies on the constructor having accepted TRSSListedItem alone.
TRSSListedItem* TRSSListedItemCollection::Add() { return CheckedCast<TRSSListedItem>(TCollection::Add()); }

TRSSListedItem* TRSSListedItemCollection::GetItem(int index) const {
  return static_cast<TRSSListedItem*>(TCollection::GetItem(index));
}

// Whole names are compared, so "TITLE" gives rtTitle while "titles" gives rtOther.
TRSSTag ClassifyTag(std::string_view name) {
  if (AnsiSameText(name, "title")) return rtTitle;
  if (AnsiSameText(name, "link")) return rtLink;
  if (AnsiSameText(name, "description")) return rtDescription;
  if (AnsiSameText(name, "item")) return rtItem;
  return rtOther;
}

void SetItemField(TRSSListedItem* item, TRSSTag kind, std::string value) {
  switch (kind) {
    case rtTitle:
      item->Title = std::move(value);
      break;
    case rtLink:
      item->Link = std::move(value);
      break;
    case rtDescription:
      item->Description = std::move(value);
      break;
    case rtItem:
    case rtOther:
      break;
  }
}
