/*
 * Tests the DOM layer's ownership rules. A TDomImplementation frees only documents it made, and
 * documents parsed into storage left by freed ones come out whole. Nodes of one name share a
 * record with a settable note, and a document creates and frees only its own tree walkers.
 * Documents come from XmlFixture::Parse and are compared as Shape strings, while Thrown captures
 * an exception so its message can be checked.
 */
#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"
#include "tests/TestSupport.h"

namespace {

// Freeing a document that belongs to another implementation throws ENot_Found_Err and leaves that
// pointer alone. The remaining document still reads back as b[].
TEST(DomImplementation, FreesItsOwnDocumentsAndRefusesOthers) {
  XmlFixture mine;
  XmlFixture other;
  TdomDocument* first = mine.Parse("<a/>");
  TdomDocument* second = mine.Parse("<b/>");
  TdomDocument* foreign = other.Parse("<c/>");
  EXPECT_EQ(mine.impl->DocumentCount(), 2);

  mine.impl->freeDocument(first);
  // freeDocument takes the pointer by reference and nulls it.
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(mine.impl->DocumentCount(), 1);

  EXPECT_EQ(Thrown<ENot_Found_Err>([&] { mine.impl->freeDocument(foreign); })->Message(),
            "Document not found error.");
  EXPECT_NE(foreign, nullptr);
  EXPECT_EQ(Shape(second), "b[]");
}

// One document is kept, a second is freed and its storage reused for a larger one, which is freed
// in turn and reused for a smaller one. Each surviving document must match the same text parsed
// into a fresh fixture.
TEST(DomImplementation, DocumentsBuiltInTheStorageOfFreedOnesAreWhole) {
  // Large enough for many storage blocks, with a text too large for a shared block.
  auto document = [](char letter, int elements) {
    // The 40000-letter text under big is the one meant to be too large for a shared block, and the
    // thousands of e/f pairs spread the rest over many blocks.
    std::string xml = "<r><big>" + std::string(40000, letter) + "</big>";
    for (int i = 0; i < elements; ++i) xml += "<e n='1'>" + std::string(40, letter) + "</e><f/>";
    return xml + "</r>";
  };
  XmlFixture f;
  TdomDocument* kept = f.Parse(document('k', 4000));
  TdomDocument* freed = f.Parse(document('f', 4000));
  f.impl->freeDocument(freed);
  TdomDocument* next = f.Parse(document('n', 6000));
  f.impl->freeDocument(next);
  next = f.Parse(document('m', 1000));

  XmlFixture fresh;
  EXPECT_EQ(Shape(kept), Shape(fresh.Parse(document('k', 4000))));
  EXPECT_EQ(Shape(next), Shape(fresh.Parse(document('m', 1000))));
}

// Nodes of one name in one document point at one name record. Text, CDATA, comments and the
// document itself have none, while references and instructions are named by entity and target.
TEST(DomDocument, NodesOfOneNameShareItsRecordAndTheNoteOnIt) {
  XmlFixture f;
  // Enough names to make the document's index of them grow, each met again after that.
  std::string names;
  // 300 distinct names, n0 to n299, written once in each of two g groups, so every name is looked
  // up again after the index has grown.
  for (int i = 0; i < 300; ++i) names += "<n" + std::to_string(i) + "/>";
  TdomDocument* doc =
      f.Parse("<a><b>t</b><b/>&e;<?p d?><![CDATA[c]]><!--x--><g>" + names + "</g><g>" + names + "</g></a>");
  TdomNode* a = doc->documentElement();
  TdomNode* b = a->firstChild();
  TdomNode* reference = b->nextSibling()->nextSibling();
  TdomNode* instruction = reference->nextSibling();
  TdomNode* cdata = instruction->nextSibling();
  TdomNode* comment = cdata->nextSibling();
  TdomNode* group = comment->nextSibling();

  EXPECT_EQ(b->ownName(), b->nextSibling()->ownName());
  EXPECT_NE(b->ownName(), a->ownName());
  EXPECT_EQ(b->ownName()->text(), "b");
  EXPECT_EQ(reference->ownName()->text(), "e");
  EXPECT_EQ(instruction->ownName()->text(), "p");
  EXPECT_EQ(instruction->nodeValue(), "d");
  for (const TdomNode* unnamed : {static_cast<TdomNode*>(doc), b->firstChild(), cdata, comment}) {
    EXPECT_EQ(unnamed->ownName(), nullptr) << unnamed->nodeName();
  }
  int i = 0;
  for (TdomNode *first = group->firstChild(), *again = group->nextSibling()->firstChild(); first != nullptr;
       first = first->nextSibling(), again = again->nextSibling(), ++i) {
    EXPECT_EQ(first->nodeName(), "n" + std::to_string(i));
    EXPECT_EQ(first->ownName(), again->ownName()) << i;
  }
  EXPECT_EQ(i, 300);

  // A note starts at 0 and is shared: setting 7 through one b shows through the other b but not
  // through a.
  EXPECT_EQ(b->ownName()->note(), 0);
  b->ownName()->SetNote(7);
  EXPECT_EQ(b->nextSibling()->ownName()->note(), 7);
  EXPECT_EQ(a->ownName()->note(), 0);
  // Another document has records of its own.
  EXPECT_EQ(f.Parse("<b/>")->documentElement()->ownName()->note(), 0);
}

// createTreeWalker refuses a null root with ENot_Supported_Err. Given the document's last child,
// here the element, it roots the walker there and starts on it.
TEST(DomDocument, CreatesAndFreesItsOwnWalkersOnly) {
  XmlFixture f;
  TdomDocument* doc = f.Parse("<a/>");
  TdomDocument* otherDoc = f.Parse("<b/>");
  EXPECT_EQ(Thrown<ENot_Supported_Err>([&] { doc->createTreeWalker(nullptr, 31, nullptr, true); })->Message(),
            "Not supported error.");

  TdomTreeWalker* walker = doc->createTreeWalker(doc->lastChild(), 31, nullptr, true);
  EXPECT_EQ(walker->root(), doc->documentElement());
  EXPECT_EQ(walker->currentNode(), walker->root());
  // A walker passed to a document that didn't create it throws EWrong_Document_Err and stays
  // alive. Its own document frees it and nulls the pointer.
  EXPECT_EQ(Thrown<EWrong_Document_Err>([&] { otherDoc->freeTreeWalker(walker); })->Message(),
            "Wrong document error.");
  EXPECT_NE(walker, nullptr);
  doc->freeTreeWalker(walker);
  EXPECT_EQ(walker, nullptr);
  doc->freeTreeWalker(walker);  // nil: nothing happens
}

// A parser given no DOM implementation refuses to parse with ENot_Supported_Err.
TEST(XmlToDomParser, NeedsADomImplementation) {
  TXmlToDomParser parser(nullptr);
  TStringStream stream("<a/>");
  EXPECT_THROW(parser.streamToDom(&stream), ENot_Supported_Err);
}

}  // namespace
