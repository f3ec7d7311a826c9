/*
 * Checks TTextStore, whose Keep copies a text and returns a view of the copy: views stay valid as
 * later texts fill new blocks, a store moved from keeps working without touching the texts it
 * handed over, move assignment takes the other store's texts, and Clear frees every copy while
 * Keep goes on working.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/TextStore.h"

namespace {

TEST(TextStore, CopiesStayWhereTheyAreWhileMoreTextsFillNewBlocks) {
  TTextStore store;
  std::vector<std::string> texts;
  std::vector<std::string_view> kept;
  // Over a megabyte in texts of every length from 0 to 99, then one far larger than a block.
  for (int i = 0; i < 30000; ++i)
    texts.push_back(std::string(static_cast<size_t>(i % 100), static_cast<char>('a' + i % 26)));
  texts.push_back(std::string(300 * 1024, 'L'));
  texts.push_back("after the large one");
  for (std::string& text : texts) {
    kept.push_back(store.Keep(text));
    text.append("!");  // the copy does not follow its source
  }
  // Each view still reads its text as it was before the append, so no copy moved as the store
  // grew.
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(std::string(kept[i]) + "!", texts[i]) << i;
}

TEST(TextStore, AStoreMovedFromKeepsNewTextsApartFromTheOnesItHandedOver) {
  TTextStore from;
  const std::string_view first = from.Keep("first");
  TTextStore to = std::move(from);
  const std::string_view mine = from.Keep("mine");
  const std::string_view second = to.Keep("second");
  EXPECT_EQ(first, "first");
  EXPECT_EQ(mine, "mine");
  EXPECT_EQ(second, "second");

  TTextStore assigned;
  assigned.Keep("dropped");
  assigned = std::move(to);
  EXPECT_EQ(assigned.Keep("third"), "third");
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
}

TEST(TextStore, ClearFreesEveryCopyAndTheStoreGoesOn) {
  TTextStore store;
  // An empty text gives an empty view, both before and after Clear.
  EXPECT_TRUE(store.Keep("").empty());
  store.Keep(std::string(200 * 1024, 'x'));
  store.Clear();
  EXPECT_EQ(store.Keep("again"), "again");
  EXPECT_TRUE(store.Keep("").empty());
}

}  // namespace
