/*
 * Tests the base collection: Add creates items of the class the collection was built with, and
 * each item knows its position and its collection. Clear, or destroying the collection, frees
 * items from the last to the first. While the freed pointer is set, TNamedItem's destructor logs
 * names into it, so a test can check the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "tests/TestSupport.h"

namespace {

std::vector<std::string>* freed = nullptr;

class TNamedItem : public TCollectionItem {
  TARVIS_COLLECTION_ITEM(TNamedItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  ~TNamedItem() override {
    if (freed != nullptr) freed->push_back(name);
  }
  std::string name;
};

TEST(Collection, AddsItemsOfItsClassInOrder) {
  TCollection c(TNamedItem::StaticClass());
  // CheckedCast refuses an item of another class, as a later test shows.
  auto* a = CheckedCast<TNamedItem>(c.Add());
  auto* b = CheckedCast<TNamedItem>(c.Add());
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.GetItem(0), a);
  EXPECT_EQ(c.GetItem(1), b);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(a->Collection(), &c);
}

TEST(Collection, GetItemOutsideBoundsFailsWithThePosition) {
  TCollection c(TNamedItem::StaticClass());
  c.Add();
  for (int index : {-1, 1, 7}) {
    const auto e = Thrown<EListError>([&] { c.GetItem(index); });
    EXPECT_EQ(e->Message(), "List index out of bounds (" + std::to_string(index) + ")");
    EXPECT_STREQ(e->ClassName(), "EListError");
  }
  EXPECT_EQ(c.Count(), 1);
}

TEST(Collection, ClearFreesTheLastItemFirst) {
  std::vector<std::string> order;
  freed = &order;
  {
    TCollection c(TNamedItem::StaticClass());
    for (const char* n : {"a", "b", "c"}) CheckedCast<TNamedItem>(c.Add())->name = n;
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    order.clear();
    // Left for the collection's destruction, which must free it.
    CheckedCast<TNamedItem>(c.Add())->name = "d";
  }
  EXPECT_EQ(order, std::vector<std::string>{"d"});
  freed = nullptr;
}

TEST(Collection, FreeingAnItemRemovesItFromItsCollection) {
  TCollection c(TNamedItem::StaticClass());
  c.Add();
  // Deleting an item directly shrinks the count.
  delete c.Add();
  EXPECT_EQ(c.Count(), 1);
}

TEST(Collection, CheckedCastRefusesAnotherClass) {
  // This collection makes base-class items, so casting one to TNamedItem throws.
  TCollection c(TCollectionItem::StaticClass());
  EXPECT_EQ(Thrown<EInvalidCast>([&] { CheckedCast<TNamedItem>(c.Add()); })->Message(),
            "Invalid class typecast");
}

TEST(Collection, ClassReferencesKnowTheirAncestry) {
  EXPECT_TRUE(TNamedItem::StaticClass()->InheritsFrom(TCollectionItem::StaticClass()));
  EXPECT_FALSE(TCollectionItem::StaticClass()->InheritsFrom(TNamedItem::StaticClass()));
}

}  // namespace
