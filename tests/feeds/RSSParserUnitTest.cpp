/*
 * Checks TRSSParser on XML and on its plain-text fall-back. ParseStream reads its stream from the
 * first byte into a document built by the parser's own XML parser in its own DOM implementation,
 * frees the document before it, and walks the new one through TRSSFilter to list each item's
 * title, link and description. When the text does not parse as XML, ParseStream lists items by the
 * plain-text reading and leaves Document unset; when the walk throws, it keeps the document and
 * reads the text as plain lines. ParseFile reads XML only, keeps earlier documents, and lets its
 * failures through.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "feeds/RSSParserUnit.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/xml/Dom.h"
#include "platform/xml/XmlExceptions.h"
#include "platform/xml/XmlToDomParser.h"
#include "tests/TestSupport.h"
#include "tests/feeds/ListedItems.h"

namespace {

// The item every full fixture item n carries.
Item Full(int n) {
  const std::string s = std::to_string(n);
  return {"Title " + s, "http://example.com/" + s, "Description " + s};
}

// An item with all three fields empty, as listed for item elements that give no field text.
const Item kEmpty{};

// Fixture files live under TARVIS_TEST_DATA, in its feeds folder.
std::string FixturePath(const std::string& name) { return std::string(TARVIS_TEST_DATA) + "/feeds/" + name; }

// Reads a fixture whole in binary; a file that cannot be opened fails the check and gives an empty
// text.
std::string Fixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One fixture with the items ParseStream must list from it, in document order.
struct FeedCase {
  const char* fixture;
  std::vector<Item> items;
  bool readAsXml;  // false: the plain-text reading took over
};

// Prints the fixture name when gtest reports a failing case.
std::ostream& operator<<(std::ostream& os, const FeedCase& c) { return os << c.fixture; }

// The last two rows are not XML, so Document stays unset and the plain-text rules list their
// lines, which is why a line holding an address can still end up as a title.
const FeedCase kFeedCases[] = {
    {"rss2_channel_image_items.xml", {Full(1), Full(2)}, true},
    {"rss1_items_beside_channel.xml", {Full(1), Full(2)}, true},
    {"comment_after_root.xml", {Full(1)}, true},
    {"processing_instruction_after_root.xml", {Full(1)}, true},
    {"doctype_without_external_id.xml", {{"Title 1 &copy;", "http://example.com/1", "Description 1"}}, true},
    {"doctype_external_standalone.xml", {Full(1)}, true},
    {"doctype_external_id.xml", {{"Title 1", "http://example.com/1", "Description 1 &copy; Netscape"}}, true},
    {"item_title_and_link_only.xml", {{"Title 1", "http://example.com/1", ""}, Full(2)}, true},
    {"item_title_only.xml", {{"Title 1", "", ""}}, true},
    {"item_second_link.xml", {{"Title 1", "http://example.com/1b", "Description 1"}, Full(2)}, true},
    {"first_item_title_empty.xml",
     {{"", "http://example.com/1", "Description 1"}, Full(2), Full(3), Full(4)},
     true},
    {"first_item_link_empty.xml", {{"Title 1", "", "Description 1"}, Full(2), Full(3), Full(4)}, true},
    {"item_description_empty.xml", {{"Title 1", "http://example.com/1", ""}, Full(2)}, true},
    {"empty_item_then_item.xml", {kEmpty, Full(2)}, true},
    {"item_with_invisible_children_only.xml", {kEmpty, Full(2), Full(3), Full(4)}, true},
    {"entity_references.xml",
     {{"A&B", "http://example.com/?a=1&b=2", "<p>Hi</p>"},
      {"Caf\xC3\xA9 & bar", "http://example.com/2", "&nbsp;undeclared"}},
     true},
    {"description_markup_and_cdata.xml",
     {{"Title 1", "http://example.com/1", "Paragraph"},
      {"Title 2", "http://example.com/2", "<b>bold</b>"},
      {"Title 3 & more", "http://example.com/3", "Description 3"}},
     true},
    {"field_text_content.xml",
     {{"Nested bold deep end", "http://example.com/1?a=1&b=2", "\"Q\" 'A' > &AMP; OneTwoThr&ee"},
      {"", "", "<b>x</b>"}},
     true},
    {"white_space_between_markup.xml",
     {{"Bold italic", "http://example.com/1", "One\n        Two"}, {"A B", "http://example.com/2", "x y& z"}},
     true},
    {"names_in_other_case.xml", {Full(1), {"", "http://example.com/2", "Description 2"}}, true},
    {"image_inside_item.xml", {Full(1), Full(2)}, true},
    {"item_inside_item.xml", {{"Outer", "http://example.com/outer", "Outer description"}, Full(2)}, true},
    {"item_inside_channel_title_markup.xml", {{"Title 1", "", ""}, Full(2)}, true},
    {"root_named_title.xml", {}, true},
    {"title_inside_channel_description.xml", {Full(1)}, true},
    {"latin1_feed.xml", {{"Caf\xC3\xA9", "http://example.com/1", "\xC3\x80 la carte"}}, true},
    {"plain_text_feed.txt", {Full(1), Full(2)}, false},
    {"html_page.html",
     {{"<html>", "", "<body>"}, {"<p>Read <a href=http://example.com/1>this</a><br>", "", "</html>"}},
     false},
};

class FeedDocument : public testing::TestWithParam<FeedCase> {};

TEST_P(FeedDocument, YieldsItsItemsThroughParseStream) {
  TRSSParser parser(nullptr);
  TStringStream stream(Fixture(GetParam().fixture));
  parser.ParseStream(&stream);
  EXPECT_EQ(Items(parser), GetParam().items);
  // Document is set exactly when the XML reading succeeded, which is what the readAsXml column
  // records.
  EXPECT_EQ(parser.Document != nullptr, GetParam().readAsXml);
}

// Names each case after its fixture with every character other than a letter or digit replaced by
// '_'; the cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Feeds, FeedDocument, testing::ValuesIn(kFeedCases), [](const auto& info) {
  std::string name = info.param.fixture;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(RSSParser, NewParserOwnsAnXmlParserBuildingInItsDomImplementation) {
  TComponent owner(nullptr);
  auto* parser = new TRSSParser(&owner);
  // The XML parser and the DOM implementation are components owned by the new parser, and the XML
  // parser builds its documents in that implementation.
  EXPECT_EQ(parser->XmlParser->Owner(), parser);
  EXPECT_EQ(parser->DomImplementation->Owner(), parser);
  EXPECT_EQ(parser->XmlParser->DOMImpl(), parser->DomImplementation);
  EXPECT_EQ(parser->Document, nullptr);
  EXPECT_EQ(parser->ListedItems->Count(), 0);
  TStringStream stream(Fixture("rss2_channel_image_items.xml"));
  parser->ParseStream(&stream);
  // The owner frees the parser, which frees its items, its XML parser and its documents.
}

TEST(RSSParser, EmptyStreamYieldsNoItemsAndNoError) {
  TRSSParser parser(nullptr);
  TStringStream first(Fixture("rss2_channel_image_items.xml"));
  parser.ParseStream(&first);
  TStringStream empty;
  // An empty stream is not an error: it clears the items and frees the first document without
  // creating another, leaving the implementation with none.
  parser.ParseStream(&empty);
  EXPECT_TRUE(Items(parser).empty());
  EXPECT_EQ(parser.Document, nullptr);
  EXPECT_EQ(parser.DomImplementation->DocumentCount(), 0);
}

TEST(RSSParser, StreamPositionedAtItsEndIsReadFromItsFirstByte) {
  for (const char* fixture : {"rss2_channel_image_items.xml", "plain_text_feed.txt"}) {
    TRSSParser parser(nullptr);
    TStringStream stream(Fixture(fixture));
    // Both the XML fixture and the plain-text one are read from the first byte even though the
    // stream sits at its end.
    stream.Seek(0, TSeekOrigin::soEnd);
    parser.ParseStream(&stream);
    EXPECT_EQ(Items(parser), (std::vector<Item>{Full(1), Full(2)})) << fixture;
  }
}

TEST(RSSParser, SecondParseStreamFreesTheFirstDocument) {
  TRSSParser parser(nullptr);
  TStringStream first(Fixture("rss2_channel_image_items.xml"));
  parser.ParseStream(&first);
  TStringStream second(Fixture("item_title_only.xml"));
  parser.ParseStream(&second);
  EXPECT_EQ(Items(parser), (std::vector<Item>{{"Title 1", "", ""}}));
  // ParseStream freed the first document, so only the second remains in the implementation.
  EXPECT_EQ(parser.DomImplementation->DocumentCount(), 1);
}

// After a large feed the parser gives the memory it held back before reading an ordinary one.
TEST(RSSParser, FeedsAfterLargeOnesListOnlyTheirOwnItems) {
  std::string large = "<rss><channel>";
  for (int n = 1; n <= 10000; ++n) {
    const Item item = Full(n);
    large += "<item><title>" + item.title + "</title><link>" + item.link + "</link><description>" +
             item.description + "</description></item>\n";
  }
  large += "</channel></rss>";
  TRSSParser parser(nullptr);
  // Each round lists the whole large feed again, 10000 items and not 20000, so earlier items never
  // carry over.
  for (int round = 0; round < 2; ++round) {
    TStringStream stream(large);
    parser.ParseStream(&stream);
    ASSERT_EQ(parser.ListedItems->Count(), 10000);
    EXPECT_EQ(Items(parser).back(), Full(10000));
  }
  TStringStream ordinary(Fixture("item_title_only.xml"));
  parser.ParseStream(&ordinary);
  // After the large rounds, the ordinary feed lists just its own item and leaves a single
  // document.
  EXPECT_EQ(Items(parser), (std::vector<Item>{{"Title 1", "", ""}}));
  EXPECT_EQ(parser.DomImplementation->DocumentCount(), 1);
}

TEST(RSSParser, NilStreamIsRefusedAndChangesNothing) {
  TRSSParser parser(nullptr);
  TStringStream stream(Fixture("rss2_channel_image_items.xml"));
  parser.ParseStream(&stream);
  TdomDocument* document = parser.Document;
  // A null stream raises a plain Exception, not a subclass, before the previous document and items
  // are touched.
  const auto e = Thrown<Exception>([&] { parser.ParseStream(nullptr); });
  EXPECT_STREQ(e->ClassName(), "Exception");
  EXPECT_EQ(e->Message(), "Cannot parse a nil stream");
  EXPECT_EQ(parser.Document, document);
  EXPECT_EQ(Items(parser), (std::vector<Item>{Full(1), Full(2)}));
}

// A stream that reports more bytes than it holds, so that copying it whole fails.
class ShortStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  // Size claims 10 bytes more than the text holds.
  int64_t Size() override { return TStringStream::Size() + 10; }
};

TEST(RSSParser, FailureOfThePlainTextReadingLeavesParseStream) {
  TRSSParser parser(nullptr);
  ShortStream stream("not xml\n");
  // The text is not XML, so the plain-text reading runs, and its short read leaves ParseStream as
  // EReadError with no document and no items.
  EXPECT_EQ(Thrown<EReadError>([&] { parser.ParseStream(&stream); })->Message(), "Stream read error");
  EXPECT_EQ(parser.Document, nullptr);
  EXPECT_TRUE(Items(parser).empty());
}

// A parser whose walk fails after the first item.
class FailingWalkParser : public TRSSParser {
 public:
  using TRSSParser::TRSSParser;
  // Lists one item and then throws, so the walk fails after producing some output.
  void WalkNodes(TdomTreeWalker*) override {
    ListedItems->Add()->Title = "partial";
    throw EConvertError("walk failed");
  }
};

TEST(RSSParser, FailedWalkFallsBackToPlainTextAndKeepsTheDocument) {
  FailingWalkParser parser(nullptr);
  TStringStream stream("<rss>\n<title>T</title>\n<link>http://example.com/</link>\n</rss>");
  // The walk's EConvertError is caught: the new document stays, and the plain-text reading of the
  // same text replaces the partial item, taking the first line as title and the line with the
  // address as link.
  parser.ParseStream(&stream);
  ASSERT_NE(parser.Document, nullptr);
  EXPECT_EQ(parser.Document->documentElement()->nodeName(), "rss");
  EXPECT_EQ(Items(parser),
            (std::vector<Item>{{"<rss>", "<link>http://example.com/</link>", "<title>T</title>"}}));
}

TEST(RSSParser, FailedWalkLeavesParseFileWithTheNewDocument) {
  FailingWalkParser parser(nullptr);
  // ParseFile has no fall-back, so the walk's error reaches the caller with the new document and
  // the partial item kept.
  EXPECT_THROW(parser.ParseFile(FixturePath("item_title_only.xml")), EConvertError);
  ASSERT_NE(parser.Document, nullptr);
  EXPECT_EQ(Items(parser), (std::vector<Item>{{"partial", "", ""}}));
}

TEST(RSSParser, ParseFileReadsXmlAndKeepsEarlierDocuments) {
  TRSSParser parser(nullptr);
  parser.ParseFile(FixturePath("rss2_channel_image_items.xml"));
  TdomDocument* first = parser.Document;
  parser.ParseFile(FixturePath("rss1_items_beside_channel.xml"));
  EXPECT_EQ(Items(parser), (std::vector<Item>{Full(1), Full(2)}));
  EXPECT_NE(parser.Document, first);
  // Each ParseFile records the path as the document's systemId and, unlike ParseStream, keeps the
  // earlier document, so two remain.
  EXPECT_EQ(parser.Document->systemId(), FixturePath("rss1_items_beside_channel.xml"));
  EXPECT_EQ(parser.DomImplementation->DocumentCount(), 2);
}

TEST(RSSParser, ParseFileRefusesAnEmptyNameAndMissingFiles) {
  TRSSParser parser(nullptr);
  parser.ParseFile(FixturePath("item_title_only.xml"));
  TdomDocument* document = parser.Document;
  // An empty name raises a plain Exception and a missing file raises EFOpenError naming the path;
  // neither replaces the document or the items.
  EXPECT_EQ(Thrown<Exception>([&] { parser.ParseFile(""); })->Message(), "Must have a valid filename");
  const std::string missing = FixturePath("no_such_feed.xml");
  EXPECT_EQ(Thrown<EFOpenError>([&] { parser.ParseFile(missing); })->Message(),
            "Cannot open file " + missing);
  EXPECT_EQ(parser.Document, document);
  EXPECT_EQ(Items(parser), (std::vector<Item>{{"Title 1", "", ""}}));
}

TEST(RSSParser, ParseFileHasNoPlainTextFallBack) {
  TRSSParser parser(nullptr);
  // The text is not XML, so EParserException leaves ParseFile with no document and no items.
  EXPECT_THROW(parser.ParseFile(FixturePath("plain_text_feed.txt")), EParserException);
  EXPECT_EQ(parser.Document, nullptr);
  EXPECT_TRUE(Items(parser).empty());
}

TEST(RSSParser, DocumentLeavesOutWhiteSpaceThatNoFieldHolds) {
  TRSSParser parser(nullptr);
  TStringStream stream(
      "<rss>\n <channel>\n  <title> T </title>\n  <item>\n   <guid> </guid>\n   <link> </link>\n  </item>\n"
      " </channel>\n</rss>");
  parser.ParseStream(&stream);
  ASSERT_NE(parser.Document, nullptr);
  // White space alone is dropped between elements and inside guid, while title and link keep their
  // text with its spaces, even when that text is a single space.
  TdomNode* channel = parser.Document->documentElement()->firstChild();
  ASSERT_EQ(channel->nodeName(), "channel");
  EXPECT_EQ(channel->nextSibling(), nullptr);
  TdomNode* title = channel->firstChild();
  ASSERT_EQ(title->nodeName(), "title");
  ASSERT_NE(title->firstChild(), nullptr);
  EXPECT_EQ(title->firstChild()->nodeValue(), " T ");
  TdomNode* item = title->nextSibling();
  ASSERT_EQ(item->nodeName(), "item");
  EXPECT_EQ(item->nextSibling(), nullptr);
  TdomNode* guid = item->firstChild();
  ASSERT_EQ(guid->nodeName(), "guid");
  EXPECT_FALSE(guid->hasChildNodes());
  TdomNode* link = guid->nextSibling();
  ASSERT_EQ(link->nodeName(), "link");
  ASSERT_NE(link->firstChild(), nullptr);
  EXPECT_EQ(link->firstChild()->nodeValue(), " ");
  EXPECT_EQ(link->nextSibling(), nullptr);
}

TEST(RSSParser, WalkNodesWithoutAWalkerDoesNothing) {
  TRSSParser parser(nullptr);
  parser.ListedItems->Add();
  // A null walker returns at once, and the item added before it is neither cleared nor joined by
  // others.
  parser.WalkNodes(nullptr);
  EXPECT_EQ(parser.ListedItems->Count(), 1);
}

TEST(RSSParser, ReadsItemsAndFieldsAMillionElementsDeep) {
  constexpr int kDepth = 1000000;
  std::string xml = "<rss>";
  // Each level costs 14 bytes: three for "<a>" and four for "</a>", once around the item and once
  // inside the description; the extra 200 covers the fixed text.
  xml.reserve(kDepth * 14 + 200);
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  xml += "<item><title>Deep</title><link>http://example.com/deep</link><description>";
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  xml += "D";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  xml += "</description></item>";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  xml += "</rss>";
  TRSSParser parser(nullptr);
  TStringStream stream(std::move(xml));
  parser.ParseStream(&stream);
  // The fields are found through a million unrelated elements on each side, and the description
  // keeps only the text inside its nested elements.
  EXPECT_EQ(Items(parser), (std::vector<Item>{{"Deep", "http://example.com/deep", "D"}}));
}

TEST(RSSFilter, JudgesNodesByTheirNameAndTheirParentsName) {
  TComponent owner(nullptr);
  auto* impl = new TDomImplementation(&owner);
  auto* xml = new TXmlToDomParser(&owner);
  xml->SetDOMImpl(impl);
  TStringStream stream(
      "<rss><item><title>t</title><Title>u</Title><guid>g</guid><image/></item>"
      "<LINK><b/></LINK><x:title/></rss>");
  // streamToDom builds the document in impl, and owner frees both components at the end.
  TdomDocument* doc = xml->streamToDom(&stream);
  TdomNode* rss = doc->documentElement();
  TdomNode* item = rss->firstChild();
  TdomNode* title = item->firstChild();
  TdomNode* upperTitle = title->nextSibling();
  TdomNode* guid = upperTitle->nextSibling();
  TdomNode* image = guid->nextSibling();
  TdomNode* upperLink = item->nextSibling();
  TRSSFilter filter;
  // item and an exact-case title inside it are accepted, while rss, Title in another case, guid
  // and the prefixed x:title are skipped; the text inside Title and the element inside LINK are
  // still accepted, the text inside guid is not, and image is rejected, which for a tree walker
  // also leaves out its children.
  EXPECT_EQ(filter.acceptNode(rss), FILTER_SKIP);
  EXPECT_EQ(filter.acceptNode(item), FILTER_ACCEPT);
  EXPECT_EQ(filter.acceptNode(title), FILTER_ACCEPT);
  EXPECT_EQ(filter.acceptNode(title->firstChild()), FILTER_ACCEPT);
  EXPECT_EQ(filter.acceptNode(upperTitle), FILTER_SKIP);
  EXPECT_EQ(filter.acceptNode(upperTitle->firstChild()), FILTER_ACCEPT);
  EXPECT_EQ(filter.acceptNode(guid), FILTER_SKIP);
  EXPECT_EQ(filter.acceptNode(guid->firstChild()), FILTER_SKIP);
  EXPECT_EQ(filter.acceptNode(image), FILTER_REJECT);
  EXPECT_EQ(filter.acceptNode(upperLink->firstChild()), FILTER_ACCEPT);
  EXPECT_EQ(filter.acceptNode(upperLink->nextSibling()), FILTER_SKIP);
}

}  // namespace
