#pragma once
// Owning collections. A collection creates its items from a class reference (the item class it
// was given), keeps them in order and frees them when emptied or destroyed.

#include <type_traits>
#include <vector>

class TCollection;
class TCollectionItem;

// A class reference for collection items: the class's identity, its parent, and how to create
// an instance inside a collection.
struct TCollectionItemClassInfo {
  const char* name;
  const TCollectionItemClassInfo* parent;
  TCollectionItem* (*create)(TCollection* collection);

  bool InheritsFrom(const TCollectionItemClassInfo* other) const {
    for (auto* c = this; c != nullptr; c = c->parent) {
      if (c == other) return true;
    }
    return false;
  }
};
using TCollectionItemClass = const TCollectionItemClassInfo*;

// Gives a collection item class its class reference; the class needs a constructor taking the
// collection.
#define TARVIS_COLLECTION_ITEM(Name, Base)                                                           \
 public:                                                                                             \
  static TCollectionItemClass StaticClass() {                                                        \
    static const TCollectionItemClassInfo info{                                                      \
        #Name, Base::StaticClass(), [](TCollection* c) -> TCollectionItem* { return new Name(c); }}; \
    return &info;                                                                                    \
  }                                                                                                  \
  TCollectionItemClass ClassType() const override { return StaticClass(); }

class TCollectionItem {
 public:
  // Joins the collection (when one is given) at its end.
  explicit TCollectionItem(TCollection* collection);
  // Leaves its collection first.
  virtual ~TCollectionItem();
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  static TCollectionItemClass StaticClass();
  virtual TCollectionItemClass ClassType() const { return StaticClass(); }

  TCollection* Collection() const { return collection_; }
  int Index() const;

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

class TCollection {
 public:
  explicit TCollection(TCollectionItemClass itemClass);
  virtual ~TCollection();
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  TCollectionItemClass ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }

  // Creates an item of the item class at the end of the list.
  TCollectionItem* Add();
  // The item at a position counted from 0; EListError "List index out of bounds (%d)" outside
  // 0 to Count-1.
  TCollectionItem* GetItem(int index) const;
  // Frees every item, the last one first.
  void Clear();
  void Delete(int index);

 protected:
  // Puts an item of no collection at the end of the list, and takes an item out of the list
  // without freeing it; for a collection that keeps emptied items to hand them out again.
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

 private:
  friend class TCollectionItem;
  TCollectionItemClass itemClass_;
  std::vector<TCollectionItem*> items_;
};

// A checked downcast: EInvalidCast "Invalid class typecast" when the object is not of the class.
template <typename T, typename U>
T* CheckedCast(U* object);

#include "platform/base/Exception.h"

template <typename T, typename U>
T* CheckedCast(U* object) {
  if (object == nullptr) return nullptr;
  if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_base_of_v<TCollectionItem, U>) {
    // Collection items carry their class reference, which answers faster than RTTI; adding
    // items is the hot path of every parse.
    if (!object->ClassType()->InheritsFrom(T::StaticClass())) throw EInvalidCast(SInvalidCast);
    return static_cast<T*>(object);
  } else {
    auto* result = dynamic_cast<T*>(object);
    if (result == nullptr) throw EInvalidCast(SInvalidCast);
    return result;
  }
}
