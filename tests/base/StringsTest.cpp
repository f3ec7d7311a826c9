/*
 * Checks the text helpers: AnsiSameText compares whole strings regardless of case, AnsiPos gives a
 * 1-based position or 0 and stops at the first NUL, StrToInt accepts only plain decimal integers
 * and otherwise raises EConvertError quoting the text, and Format fills printf placeholders.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Exception.h"
#include "platform/base/Strings.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::string_literals;

TEST(Strings, SameTextIgnoresCaseOverWholeStrings) {
  EXPECT_TRUE(AnsiSameText("Title", "tITLE"));
  EXPECT_TRUE(AnsiSameText("ÉTÉ", "été"));
  EXPECT_FALSE(AnsiSameText("title ", "title"));
  // The NUL and what follows it count, so the longer string differs.
  EXPECT_FALSE(AnsiSameText("title\0x"s, "title"));
  EXPECT_TRUE(AnsiSameText("", ""));
  EXPECT_FALSE(AnsiSameText("\xff", "\xfe"));
  EXPECT_TRUE(AnsiSameText("a\xff", "A\xff"));
}

TEST(Strings, PosSearchesBytesUpToTheFirstNul) {
  EXPECT_EQ(AnsiPos("http://", "see http://x"), 5);
  EXPECT_EQ(AnsiPos("http://", "HTTP://x"), 0);
  EXPECT_EQ(AnsiPos("http://", "a\0http://x"s), 0);
  EXPECT_EQ(AnsiPos("", "abc"), 0);
}

TEST(Strings, StrToIntAcceptsDecimalIntegersOnly) {
  EXPECT_EQ(StrToInt("200"), 200);
  EXPECT_EQ(StrToInt("-7"), -7);
  // Each of these is rejected: empty, a stray letter, a trailing space, too many digits for an
  // int, and a hex prefix.
  for (const char* bad : {"", "2x0", "20 ", "99999999999", "0x10"}) {
    EXPECT_EQ(Thrown<EConvertError>([&] { StrToInt(bad); })->Message(),
              "'"s + bad + "' is not a valid integer value");
  }
}

TEST(Strings, FormatFillsPrintfPlaceholders) {
  EXPECT_EQ(Format("List index out of bounds (%d)", -1), "List index out of bounds (-1)");
}

}  // namespace
