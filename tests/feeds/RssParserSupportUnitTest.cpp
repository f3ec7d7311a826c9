#include <gtest/gtest.h>

#include <string>

#include "feeds/RssParserSupportUnit.h"
#include "platform/base/Exception.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::string_literals;

class TDerivedItem : public TRSSListedItem {
  TARVIS_COLLECTION_ITEM(TDerivedItem, TRSSListedItem)
 public:
  using TRSSListedItem::TRSSListedItem;
};

class TOtherItem : public TCollectionItem {
  TARVIS_COLLECTION_ITEM(TOtherItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
};

TEST(ListedItemCollection, AcceptsTheListedItemClassAlone) {
  for (TCollectionItemClass refused :
       {TCollectionItem::StaticClass(), TOtherItem::StaticClass(), TDerivedItem::StaticClass()}) {
    const auto e = Thrown<Exception>([&] { TRSSListedItemCollection c(refused); });
    EXPECT_EQ(e->Message(), "TRSSListedItemCollection only accepts TRSSListedItem collection Items.")
        << refused->name;
    EXPECT_STREQ(e->ClassName(), "Exception");
  }
  TRSSListedItemCollection c(TRSSListedItem::StaticClass());
  EXPECT_EQ(c.Count(), 0);
}

TEST(ListedItemCollection, AddsEmptyItemsInOrderAndChecksPositions) {
  TRSSListedItemCollection c(TRSSListedItem::StaticClass());
  EXPECT_THROW(c.GetItem(0), EListError);
  TRSSListedItem* first = c.Add();
  EXPECT_EQ(first->Title + first->Link + first->Description, "");
  TRSSListedItem* second = c.Add();
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.GetItem(0), first);
  EXPECT_EQ(c.GetItem(1), second);
  for (int bad : {-1, 2}) {
    EXPECT_EQ(Thrown<EListError>([&] { c.GetItem(bad); })->Message(),
              "List index out of bounds (" + std::to_string(bad) + ")");
  }
  EXPECT_EQ(c.Count(), 2);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  c.Add();
  EXPECT_EQ(c.GetItem(0)->Index(), 0);
}

TEST(ClassifyTag, MatchesWholeNamesWithoutRegardToCase) {
  const struct {
    std::string name;
    TRSSTag kind;
  } cases[] = {
      {"title", rtTitle},
      {"TITLE", rtTitle},
      {"TiTlE", rtTitle},
      {"link", rtLink},
      {"Description", rtDescription},
      {"item", rtItem},
      {"ITEM", rtItem},
      {"", rtOther},
      {"image", rtOther},
      {"#text", rtOther},
      {"dc:title", rtOther},
      {"title ", rtOther},
      {" item", rtOther},
      {"items", rtOther},
      {"title\0"s, rtOther},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyTag(c.name), c.kind) << c.name;
}

TEST(SetItemField, StoresIntoTheFieldTheKindNames) {
  TRSSListedItemCollection c(TRSSListedItem::StaticClass());
  TRSSListedItem* item = c.Add();
  SetItemField(item, rtTitle, "t");
  SetItemField(item, rtLink, "l");
  SetItemField(item, rtDescription, " d ");
  SetItemField(item, rtItem, "x");
  SetItemField(item, rtOther, "y");
  EXPECT_EQ(item->Title, "t");
  EXPECT_EQ(item->Link, "l");
  EXPECT_EQ(item->Description, " d ");
  SetItemField(item, rtLink, "");
  SetItemField(item, rtTitle, "second");
  EXPECT_EQ(item->Link, "");
  EXPECT_EQ(item->Title, "second");
}

}  // namespace
