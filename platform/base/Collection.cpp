#include "platform/base/Collection.h"

#include <algorithm>
#include <iterator>

#include "platform/base/Strings.h"

namespace {

// Room in the list for this many items outlives Clear.
constexpr size_t kKeptCapacity = 4096;

}  // namespace

TCollectionItemClass TCollectionItem::StaticClass() {
  static const TCollectionItemClassInfo info{
      "TCollectionItem", nullptr, [](TCollection* c) -> TCollectionItem* { return new TCollectionItem(c); }};
  return &info;
}

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection != nullptr) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  if (collection_ != nullptr) collection_->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  const auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

TCollection::TCollection(TCollectionItemClass itemClass) : itemClass_(itemClass) {}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Add() {
  return GuardMemory([&] { return itemClass_->create(this); });
}

TCollectionItem* TCollection::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
  return items_[static_cast<size_t>(index)];
}

void TCollection::Clear() {
  while (!items_.empty()) delete items_.back();
  // The list of a huge fill is not kept for the ordinary ones that follow.
  if (items_.capacity() > kKeptCapacity) std::vector<TCollectionItem*>().swap(items_);
}

void TCollection::Delete(int index) { delete GetItem(index); }

void TCollection::InsertItem(TCollectionItem* item) {
  GuardMemory([&] { items_.push_back(item); });
  item->collection_ = this;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Searched from the end: emptying frees the last item first, which keeps that linear.
  auto it = std::find(items_.rbegin(), items_.rend(), item);
  if (it != items_.rend()) items_.erase(std::next(it).base());
  item->collection_ = nullptr;
}
