#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "tests/TestSupport.h"
#include "tests/feeds/ListedItems.h"

namespace {

using namespace std::string_literals;

// Runs ParseText on the text in a fresh parser and returns its items as plain values.
std::vector<Item> Parse(const std::string& text) {
  TRSSParser parser(nullptr);
  TStringStream stream(text);
  parser.ParseText(&stream);
  return Items(parser);
}

// Joins lines with LF; finalLf adds one after the last line, so rows can also end the text
// mid-line.
std::string Join(const std::vector<std::string>& lines, bool finalLf) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  if (finalLf) text += '\n';
  return text;
}

// T, A, B, C, X: record lines without an address; L, M, N: lines holding "http://".
const std::string T = "Title", A = "alpha", B = "beta", C = "gamma", X = "Xtitle";
const std::string L = "http://l.example/", M = "see http://m.example/ now", N = "http://n.example/";
// E serves both as an empty line in a row and as an empty field in an expected item.
const std::string E = "";

struct Case {
  std::vector<std::string> lines;
  bool finalLf;
  std::vector<Item> items;
};

TEST(ParseText, ReadsRecordsAndSeparatorsAsTheFormatSays) {
  // In the last row a lone CR neither breaks nor separates lines, so the CR line is the second
  // record's title, X its description and M its link, while B starts a record that never
  // completes.
  const std::string cr = "\r";
  const std::vector<Case> cases = {
      {{T, L, A}, true, {{T, L, A}}},
      {{T, A, L}, true, {{T, L, A}}},
      {{T, L, A}, false, {{T, L, A}}},
      {{T, L, A, X, M, B}, true, {{T, L, A}, {X, M, B}}},
      {{T, L, A, E, X, B, M}, true, {{T, L, A}, {X, M, B}}},
      {{T, L, A, "&&", X, M, B}, false, {{T, L, A}, {X, M, B}}},
      {{E, E, T, L, A, E, "&&", E}, true, {{T, L, A}}},
      {{T, L, E, X, M, B}, true, {{X, M, B}}},
      {{T, L, "&&", X, M, B}, true, {{X, M, B}}},
      {{T, L, A, X, E}, true, {{T, L, A}}},
      {{T, L, A, X}, false, {{T, L, A}}},
      {{T, L}, false, {}},
      {{T, L, M}, true, {{T, M, E}}},
      // A record's link and description are its own, never those of a record before it.
      {{T, L, A, X, B, C}, true, {{T, L, A}, {X, E, C}}},
      {{T, L, A, X, M, N}, true, {{T, L, A}, {X, N, E}}},
      {{T, L, E, X, A, B}, true, {{X, E, B}}},
      {{T, L, A, "&&", X, B, C}, true, {{T, L, A}, {X, E, C}}},
      {{L, A, B}, true, {{L, E, B}}},
      {{T + cr, L + cr, A + cr, cr, X + cr, M + cr, B + cr},
       true,
       {{T + cr, L + cr, A + cr}, {cr, M + cr, X + cr}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Parse(Join(cases[i].lines, cases[i].finalLf)), cases[i].items) << "row " << i + 1;
  }
}

TEST(ParseText, LinesThatAreRecordLinesOrSeparatorsAtTheEdges) {
  struct Edge {
    std::string line;
    bool separator;
  };
  // Between two complete records, a separator line leaves the second record intact while a
  // record line shifts it into a dropped group.
  const std::vector<Edge> edges = {
      {"   ", false},      {" &&", false}, {"&& ", false}, {"&&\r", false},
      {"&&\0more"s, true}, {"\0"s, false}, {"&&", true},   {"", true},
  };
  for (const auto& e : edges) {
    const auto items = Parse(Join({T, L, A, e.line, X, M, B}, true));
    if (e.separator) {
      EXPECT_EQ(items, (std::vector<Item>{{T, L, A}, {X, M, B}})) << e.line;
    } else {
      // Here the line becomes the title of a record with X and M, so two items remain.
      EXPECT_EQ(items.size(), 2u) << e.line;
      EXPECT_EQ(items[1].title, e.line);
    }
  }
}

TEST(ParseText, NulLineIsNeverALinkLine) {
  // The NUL hides the address, so that line is read as a description, which A then replaces.
  EXPECT_EQ(Parse(Join({T, "\0http://x/"s, A}, true)), (std::vector<Item>{{T, E, A}}));
}

TEST(ParseText, OnlyLowerCasePlainHttpCountsAsAnAddress) {
  for (const std::string& address : {"HTTP://x.example/"s, "Http://x.example/"s, "https://x.example/"s}) {
    EXPECT_EQ(Parse(Join({T, address, A}, true)), (std::vector<Item>{{T, E, A}})) << address;
    EXPECT_EQ(Parse(Join({T, L, A, X, address, B}, true)), (std::vector<Item>{{T, L, A}, {X, E, B}}))
        << address;
  }
}

TEST(ParseText, TextsWithoutCompleteRecordsGiveNoItems) {
  // A CR alone breaks no line, so the last text is a single line.
  for (const std::string& text : {""s, "\n\n\n"s, "one line without break"s, "T\rhttp://x/\rA\r"s}) {
    EXPECT_TRUE(Parse(text).empty()) << text;
  }
}

TEST(ParseText, EmptiesThePreviousItemsAndReadsFromTheFirstByte) {
  TRSSParser parser(nullptr);
  TStringStream first(Join({T, L, A, X, M, B}, true));
  parser.ParseText(&first);
  ASSERT_EQ(parser.ListedItems->Count(), 2);

  TStringStream second(Join({X, M, B}, false));
  // Left at its end, the stream is still read from its first byte.
  second.Seek(0, TSeekOrigin::soEnd);
  parser.ParseText(&second);
  EXPECT_EQ(Items(parser), (std::vector<Item>{{X, M, B}}));
  EXPECT_EQ(second.Position(), second.Size());

  TStringStream empty("");
  parser.ParseText(&empty);
  EXPECT_EQ(parser.ListedItems->Count(), 0);
}

TEST(ParseText, ReadsAMemoryStreamFromItsFirstByteAndLeavesItAtItsEnd) {
  TRSSParser parser(nullptr);
  const std::string text = Join({T, L, A, X, M, B}, false);
  TMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.SetPosition(3);
  parser.ParseText(&stream);
  EXPECT_EQ(Items(parser), (std::vector<Item>{{T, L, A}, {X, M, B}}));
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ParseText, KeepsAByteOrderMarkAndWholeLines) {
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(Parse(Join({bom + T, "  link: " + L + " (mirror)", " " + A + " "}, true)),
            (std::vector<Item>{{bom + T, "  link: " + L + " (mirror)", " " + A + " "}}));
}

// Claims more bytes than it delivers.
class TShortStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  // Size reports one byte more than the text holds, so reading the whole text comes up short.
  int64_t Size() override { return TStringStream::Size() + 1; }
};

TEST(ParseText, StreamThatDeliversTooLittleFailsWithTheListEmptied) {
  TRSSParser parser(nullptr);
  TStringStream good(Join({T, L, A}, true));
  parser.ParseText(&good);
  TShortStream bad(Join({T, L, A}, true));
  // The items of the first parse are already gone when the read fails.
  EXPECT_EQ(Thrown<EReadError>([&] { parser.ParseText(&bad); })->Message(), "Stream read error");
  EXPECT_EQ(parser.ListedItems->Count(), 0);
}

}  // namespace
