/*
 * Tests TXmlToDomParser through XmlFixture. Table-driven cases check the Shape printed for many
 * documents, the UTF-8 text read from many encodings, and that malformed input raises
 * EParserException without leaving a document. Shape and encoding cases run both whole and a byte
 * at a time through TrickleStream, so results can't depend on read boundaries. Further tests cover
 * references split across buffer ends, parent links, external subsets never loaded, standalone
 * documents, search cost on trickled input, the stream's start position, entity expansion, and
 * parsing files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "XmlTestSupport.h"
#include "platform/xml/XmlDeclaration.h"
#include "platform/xml/XmlExceptions.h"
#include "tests/TestSupport.h"

namespace {

// One table row: the test name, the input, and the expected Shape of the document's children.
// keepsWhiteSpace, when set, is the callback that says which elements keep text that is only white
// space.
struct ShapeCase {
  const char* name;
  std::string xml;
  std::string shape;  // of the document node's children
  TXmlToDomParser::TKeepsWhiteSpace keepsWhiteSpace = nullptr;
};

// Used by the white-space cases: only elements named keep retain text that is white space alone.
bool KeepNamedKeep(std::string_view name) { return name == "keep"; }

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.name; }

// The five predefined references split the text into reference nodes, while character references
// are merged into it. Entities, declared or not, stay references and are never expanded or read.
// Comments and instructions in the internal subset give no nodes, and attribute values are parsed
// but never appear in the shape.
const ShapeCase kShapeCases[] = {
    {"PredefinedReferencesSplitTheText", "<a>x&amp;y&lt;&gt;&quot;&apos;z</a>",
     "a[\"x\" &amp; \"y\" &lt; &gt; &quot; &apos; \"z\"]"},
    {"CharacterReferencesJoinTheText", "<a>x&#38;y&#x41;&#233;z</a>", "a[\"x&yA\xC3\xA9z\"]"},
    {"UndeclaredEntityIsAReference", "<a>&nbsp; z</a>", "a[&nbsp; \" z\"]"},
    {"DeclaredInternalEntityStaysUnexpanded", "<!DOCTYPE a [<!ENTITY e \"<b>E</b>\">]><a>1&e;2</a>",
     "!DOCTYPE a a[\"1\" &e; \"2\"]"},
    {"DeclaredExternalEntityIsAReferenceNeverRead",
     "<!DOCTYPE a [<!ENTITY ext SYSTEM \"/etc/hostname\">]><a>&ext;</a>", "!DOCTYPE a a[&ext;]"},
    {"ExternalParameterEntityIsNeitherReadNorRefused",
     "<!DOCTYPE a [<!ENTITY % p SYSTEM \"p.dtd\"> %p;]><a>&x;</a>", "!DOCTYPE a a[&x;]"},
    {"CdataSectionsAreNodesOfTheirOwn", "<a> <![CDATA[x&amp;<b>]]>y<![CDATA[]]></a>",
     "a[\" \" cdata\"x&amp;<b>\" \"y\" cdata\"\"]"},
    {"CdataStartingWithAnAmpersandIsNoReference", "<a><![CDATA[&lt;]]><![CDATA[&]]></a>",
     "a[cdata\"&lt;\" cdata\"&\"]"},
    {"CommentsAndInstructionsOutsideTheRootAreNodes",
     "<?xml version=\"1.0\"?>\n<!--c1-->\n<?pi d?>\n<a/>\n<!--c2--><?end?>\n",
     "<!--c1--> <?pi d?> a[] <!--c2--> <?end ?>"},
    {"InternalSubsetCommentsAndInstructionsAreNoNodes", "<!DOCTYPE a [<!--in--><?p q?>]><a><!--c--></a>",
     "!DOCTYPE a a[<!--c-->]"},
    {"LineEndsAreNormalised", "<a>1\r\n2\r3\n4</a>", "a[\"1\n2\n3\n4\"]"},
    {"NamesKeepTheirPrefix", "<rdf:RDF xmlns:rdf=\"u\" xmlns:dc=\"d\"><dc:date/><Item/></rdf:RDF>",
     "rdf:RDF[dc:date[] Item[]]"},
    {"WhiteSpaceInsideElementsIsText", "<a> <b/>\n\t</a>", "a[\" \" b[] \"\n\t\"]"},
    {"AttributesAreReadButNotChildren", "<a b=\"&amp;&#65;&undeclared;\" c='1'>t</a>", "a[\"t\"]"},
    {"StandaloneDocumentKeepsUndeclaredReferences", "<?xml version=\"1.0\" standalone=\"yes\"?><a>&x;</a>",
     "a[&x;]"},
    {"StandaloneDocumentMayNameAnExternalSubset",
     "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><!DOCTYPE a SYSTEM \"a.dtd\"><a>&x;</a>",
     "!DOCTYPE a a[&x;]"},
    {"DocumentTypeWithoutExternalIdentifier", "<!DOCTYPE a><a/>", "!DOCTYPE a a[]"},
    {"Utf8ByteOrderMarkIsSkipped", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>\xC3\xA9</a>", "a[\"\xC3\xA9\"]"},
    {"ProcessingInstructionInContent", "<a>x<?php echo 1; ?>y</a>", "a[\"x\" <?php echo 1; ?> \"y\"]"},
    // White space alone is left out outside the elements that keep it, and kept at any depth inside.
    {"WhiteSpaceAloneBetweenMarkupOutsideAKeeper", "<r>\n <a> </a>\n <b>x</b>\r\n</r>", "r[a[] b[\"x\"]]",
     &KeepNamedKeep},
    {"WhiteSpaceAloneAnywhereInsideAKeeper", "<r> <keep> <b> </b> x <i>\n<j/> </i>\n</keep> </r>",
     "r[keep[\" \" b[\" \"] \" x \" i[\"\n\" j[] \" \"] \"\n\"]]", &KeepNamedKeep},
    {"WhiteSpaceAloneAroundAReference", "<r> &amp; <c> y &e; </c><keep> &amp; </keep></r>",
     "r[&amp; c[\" y \" &e;] keep[\" \" &amp; \" \"]]", &KeepNamedKeep},
    {"WhiteSpaceAloneBeforeACdataSection", "<r> <![CDATA[ ]]> </r>", "r[cdata\" \"]", &KeepNamedKeep},
    {"WhiteSpaceAloneFromACharacterReference", "<r>&#32;&#10;<keep>&#32;</keep></r>", "r[keep[\" \"]]",
     &KeepNamedKeep},
};

class DocumentShape : public testing::TestWithParam<ShapeCase> {};

// Each case is parsed whole and then one byte per read; both must give the same shape, with the
// document node named #document.
TEST_P(DocumentShape, IsTheSameWhetherReadWholeOrAByteAtATime) {
  for (int64_t piece : {INT64_MAX, int64_t{1}}) {
    XmlFixture f;
    f.parser->SetKeepsWhiteSpace(GetParam().keepsWhiteSpace);
    TdomDocument* doc = f.Parse(GetParam().xml, piece);
    EXPECT_EQ(Shape(doc), GetParam().shape) << "piece " << piece;
    EXPECT_EQ(doc->nodeName(), "#document");
  }
}

// The generator makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(Xml, DocumentShape, testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each pad shifts where the references fall against the reader's buffer; every one must still give
// the text, &amp;, the merged A and &e;.
TEST(XmlToDomParser, ReferencesAcrossReadBoundariesAreFound) {
  // Long enough that the reading buffer ends inside the references.
  for (size_t pad : {65530u, 65533u, 65535u, 131069u}) {
    XmlFixture f;
    const std::string text(pad, 'x');
    TdomDocument* doc = f.Parse("<a>" + text + "&amp;&#65;&e;</a>");
    EXPECT_EQ(Shape(doc), "a[\"" + text + "\" &amp; \"A\" &e;]") << pad;
  }
}

// rss's parent is the document node, a comment after the root is the document's last child, and a
// text node is named #text while an element's value is empty.
TEST(XmlToDomParser, NodesKnowTheirParents) {
  XmlFixture f;
  TdomDocument* doc =
      f.Parse("<?xml version=\"1.0\"?><rss><channel><title>T</title></channel></rss><!--c-->");
  TdomNode* rss = doc->documentElement();
  ASSERT_NE(rss, nullptr);
  EXPECT_EQ(rss->nodeName(), "rss");
  EXPECT_EQ(rss->parentNode(), doc);
  EXPECT_EQ(doc->lastChild()->nodeType(), ntComment_Node);
  TdomNode* text = rss->firstChild()->firstChild()->firstChild();
  EXPECT_EQ(text->nodeName(), "#text");
  EXPECT_EQ(text->nodeValue(), "T");
  EXPECT_EQ(text->parentNode()->nodeName(), "title");
  EXPECT_TRUE(rss->nodeValue().empty());
}

struct EncodingCase {
  const char* name;
  std::string bytes;
  std::string text;  // UTF-8 content of the root element
};

std::ostream& operator<<(std::ostream& os, const EncodingCase& c) { return os << c.name; }

// Puts the encoding label into the declaration and the content bytes into the root element as they
// are.
std::string Declared(const std::string& encoding, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><a>" + content + "</a>";
}

// Writes a byte order mark, then pairs each char with a zero byte: after it for little-endian,
// before it for big-endian.
std::string Utf16(const std::string& ascii, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    if (littleEndian) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

// Labels match regardless of case and by alias. An unknown label, or a UTF-16 label written in
// single bytes, is read as UTF-8; real UTF-16 is known by its mark, and a UTF-8 mark overrides a
// Latin-1 label.
const EncodingCase kEncodingCases[] = {
    {"NoDeclarationIsUtf8", "<a>\xC3\xA9\xE2\x82\xAC</a>", "\xC3\xA9\xE2\x82\xAC"},
    {"Latin1", Declared("ISO-8859-1", "\xE9"), "\xC3\xA9"},
    {"Latin1InSmallLetters", Declared("iso-8859-1", "\xE9"), "\xC3\xA9"},
    {"Latin1ByItsOtherName", Declared("Latin-1", "\xE9"), "\xC3\xA9"},
    {"Latin1ByAnIconvAlias", Declared("latin1", "\xE9"), "\xC3\xA9"},
    {"Latin9", Declared("LATIN-9", "\xA4"), "\xE2\x82\xAC"},
    {"Iso8859_15", Declared("ISO-8859-15", "\xA4"), "\xE2\x82\xAC"},
    {"Cyrillic", Declared("Cyrillic", "\xD0"), "\xD0\xB0"},
    {"Latin2", Declared("Latin-2", "\xA9"), "\xC5\xA0"},
    {"Latin5IsIso8859_9", Declared("Latin-5", "\xFD"), "\xC4\xB1"},
    {"Latin6IsIso8859_10", Declared("Latin-6", "\xA1"), "\xC4\x84"},
    {"Latin7IsIso8859_13", Declared("Latin-7", "\xA1"), "\xE2\x80\x9D"},
    {"Latin8IsIso8859_14", Declared("Latin-8", "\xA1"), "\xE1\xB8\x82"},
    {"Greek", Declared("Greek", "\xE1"), "\xCE\xB1"},
    {"Hebrew", Declared("Hebrew", "\xE0"), "\xD7\x90"},
    {"Arabic", Declared("Arabic", "\xC7"), "\xD8\xA7"},
    {"Koi8R", Declared("KOI8-R", "\xC1"), "\xD0\xB0"},
    {"Windows1252", Declared("Windows-1252", "\x80"), "\xE2\x82\xAC"},
    {"Cp1250", Declared("cp1250", "\x8A"), "\xC5\xA0"},
    {"MacRoman", Declared("cp10000_MacRoman", "\x8E"), "\xC3\xA9"},
    {"ShiftJis", Declared("Shift_JIS", "\x82\xA0"), "\xE3\x81\x82"},
    {"UnknownNameIsUtf8", Declared("x-unheard-of", "\xC3\xA9"), "\xC3\xA9"},
    {"AsciiLabelOfUtf16IsUtf8", Declared("UTF-16", "\xC3\xA9"), "\xC3\xA9"},
    {"Utf16LittleEndian", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>e</a>", true), "e"},
    {"Utf16BigEndian", Utf16("<a>e</a>", false), "e"},
    {"Utf8MarkWinsOverTheLabel", "\xEF\xBB\xBF" + Declared("ISO-8859-1", "\xC3\xA9"), "\xC3\xA9"},
};

class DocumentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(DocumentEncoding, IsReadIntoUtf8) {
  for (int64_t piece : {INT64_MAX, int64_t{1}}) {
    XmlFixture f;
    TdomDocument* doc = f.Parse(GetParam().bytes, piece);
    EXPECT_EQ(Shape(doc), "a[\"" + GetParam().text + "\"]") << "piece " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Xml, DocumentEncoding, testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlToDomParser, Utf16TextOutsideAsciiIsConverted) {
  XmlFixture f;
  // "<a>é€</a>" in UTF-16LE with its mark.
  const std::string bytes("\xFF\xFE<\0a\0>\0\xE9\0\xAC\x20<\0/\0a\0>\0", 20);
  EXPECT_EQ(Shape(f.Parse(bytes)), "a[\"\xC3\xA9\xE2\x82\xAC\"]");
}

struct BadCase {
  const char* name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

// Failing inputs include empty input, text or markup outside a single root element, bytes invalid
// in the declared or default encoding, a NUL character, unclosed HTML, truncated UTF-16, and a
// reference without its semicolon.
const BadCase kNotWellFormed[] = {
    {"Empty", ""},
    {"PlainText", "Title\nhttp://example.com/\nDescription\n"},
    {"TextBeforeTheFirstElement", "x<a/>"},
    {"UnclosedElement", "<rss><channel></rss>"},
    {"TwoRootElements", "<a/><b/>"},
    {"Latin1BytesReadAsUtf8", "<a>\xE9t\xE9</a>"},
    {"ByteOutsideAscii", Declared("US-ASCII", "\xE9")},
    {"ByteOutsideShiftJis", Declared("Shift_JIS", "\x82")},
    {"NulCharacter", std::string("<a>\0</a>", 8)},
    {"HtmlPage", "<html><body><p>Hello<br></body></html>"},
    {"TruncatedUtf16", std::string("\xFF\xFE<\0a\0/\0>", 9)},
    {"ReferenceToNotWellFormedEntity", "<a>&amp</a>"},
};

class NotWellFormed : public testing::TestWithParam<BadCase> {};

// Each input must throw an exception whose class name is exactly EParserException, with the
// generic message, and leave the implementation holding no documents.
TEST_P(NotWellFormed, RaisesParserErrorAndLeavesNoDocument) {
  XmlFixture f;
  const auto e = Thrown<EParserException>([&] { f.Parse(GetParam().bytes); });
  EXPECT_STREQ(e->ClassName(), "EParserException");
  EXPECT_EQ(e->Message(), "Parser error.");
  EXPECT_EQ(f.impl->DocumentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Xml, NotWellFormed, testing::ValuesIn(kNotWellFormed),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers public and system identifiers, remote and local, with and without an internal subset,
// under each declaration. The subset is never loaded, so &nbsp; stays a reference, and so does &e;
// even when the internal subset declares it.
TEST(XmlToDomParser, ExternalSubsetIsNeverLoadedAndWhatItWouldDeclareStaysAReference) {
  // Reading this file as the subset would fail the parse: it is no DTD.
  const std::string localDtd = std::string(TARVIS_TEST_DATA) + "/xml/not_a_dtd.dtd";
  const std::string doctypes[] = {
      "<!DOCTYPE rss PUBLIC \"-//Example//DTD RSS 0.91//EN\" \"http://example.com/rss-0.91.dtd\">",
      "<!DOCTYPE rss SYSTEM \"http://example.com/rss-0.91.dtd\">",
      "<!DOCTYPE rss SYSTEM \"" + localDtd + "\">",
      "<!DOCTYPE rss SYSTEM \"" + localDtd + "\" [<!ENTITY e \"E\">]>",
  };
  for (const char* declaration : {"", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" standalone=\"no\"?>",
                                  "<?xml version=\"1.0\" standalone=\"yes\"?>"}) {
    for (const std::string& doctype : doctypes) {
      XmlFixture f;
      EXPECT_EQ(Shape(f.Parse(std::string(declaration) + doctype + "<rss>&nbsp;&e;&amp;</rss>")),
                "!DOCTYPE rss rss[&nbsp; &e; &amp;]")
          << declaration << doctype;
    }
  }
}

// The standalone flag is read from a UTF-16 declaration whole, a byte at a time and three bytes at
// a time, where three bytes split the two-byte units across reads.
TEST(XmlToDomParser, StandaloneIsHeededInAnyEncoding) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";
  const std::string doctype = "<!DOCTYPE a SYSTEM \"a.dtd\">";
  for (int64_t piece : {INT64_MAX, int64_t{1}, int64_t{3}}) {
    XmlFixture f;
    EXPECT_EQ(Shape(f.Parse(Utf16(declaration + doctype + "<a>&x;</a>", true), piece)), "!DOCTYPE a a[&x;]");
  }
}

TEST(XmlToDomParser, LongTextArrivingAByteAtATimeIsSearchedOnce) {
  // Neither the search for the declaration's '>' nor the one for its end starts over with every
  // byte. Ten times the text, a byte at a time, then costs about ten times the bytes searched;
  // searching from the start again would cost about a hundred times as many.
  auto searched = [](const std::string& bytes) {
    XmlFixture f;
    // DeclarationBytesSearched is a running total, so the difference before and after one parse is
    // that parse's cost.
    const size_t before = DeclarationBytesSearched();
    EXPECT_THROW(f.Parse(bytes, 1), EParserException);
    return DeclarationBytesSearched() - before;
  };
  // The two heads are no declaration, and a declaration whose only '>' sits inside a quoted value
  // and which never ends. Both searches are measured on input that must fail to parse.
  for (const std::string head : {"", "<?xml version='1>'"}) {
    SCOPED_TRACE(head);
    const size_t small = searched(head + std::string(4 * 1024, 'x'));
    const size_t large = searched(head + std::string(40 * 1024, 'x'));
    EXPECT_GE(small, 4u * 1024);  // each byte was looked at
    EXPECT_LE(large, 11 * small) << "small " << small << " bytes, large " << large << " bytes";
  }
}

// The stream is left at its end; the parser must read it from the start and still build one
// document.
TEST(XmlToDomParser, ReadsTheStreamFromItsFirstByte) {
  XmlFixture f;
  TStringStream stream("<a>x</a>");
  stream.Seek(0, TSeekOrigin::soEnd);
  EXPECT_EQ(Shape(f.parser->streamToDom(&stream)), "a[\"x\"]");
  EXPECT_EQ(f.impl->DocumentCount(), 1);
}

TEST(XmlToDomParser, EntityExpansionInAttributesStaysBounded) {
  // Ten levels, each entity ten references to the one before, so e9 would expand to 10^9 copies of
  // lol.
  std::string dtd = "<!DOCTYPE a [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += "&e" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  dtd += "]>";
  XmlFixture f;
  // A billion laughs: in content the reference is kept as it stands, and in an attribute value
  // expat's amplification limit stops the expansion.
  EXPECT_EQ(Shape(f.Parse(dtd + "<a>&e9;</a>")), "!DOCTYPE a a[&e9;]");
  EXPECT_THROW(f.Parse(dtd + "<a b=\"&e9;\"/>"), EParserException);
}

// fileToDom records the path as the document's system identifier and reads the file's text into
// the UTF-8 shown.
TEST(XmlToDomParser, FileIsParsedWithItsNameAsSystemIdentifier) {
  XmlFixture f;
  const std::string name = std::string(TARVIS_TEST_DATA) + "/xml/latin1_declared.xml";
  TdomDocument* doc = f.parser->fileToDom(name);
  EXPECT_EQ(doc->systemId(), name);
  EXPECT_EQ(Shape(doc->documentElement()), "title[\"Caf\xC3\xA9\"]");
}

// A missing file and a directory both fail with EFOpenError naming the path, and no document is
// left behind.
TEST(XmlToDomParser, FileThatCannotBeOpenedRaisesFOpenError) {
  XmlFixture f;
  for (const std::string& name :
       {std::string(TARVIS_TEST_DATA) + "/xml/no_such_file.xml", std::string(TARVIS_TEST_DATA) + "/xml"}) {
    EXPECT_EQ(Thrown<EFOpenError>([&] { f.parser->fileToDom(name); })->Message(), "Cannot open file " + name);
  }
  EXPECT_EQ(f.impl->DocumentCount(), 0);
}

}  // namespace
