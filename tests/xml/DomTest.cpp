#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"

namespace {

TEST(DomImplementation, FreesItsOwnDocumentsAndRefusesOthers) {
  XmlFixture mine;
  XmlFixture other;
  TdomDocument* first = mine.Parse("<a/>");
  TdomDocument* second = mine.Parse("<b/>");
  TdomDocument* foreign = other.Parse("<c/>");
  EXPECT_EQ(mine.impl->DocumentCount(), 2);

  mine.impl->freeDocument(first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(mine.impl->DocumentCount(), 1);

  try {
    mine.impl->freeDocument(foreign);
    ADD_FAILURE();
  } catch (const ENot_Found_Err& e) {
    EXPECT_EQ(e.Message(), "Document not found error.");
  }
  EXPECT_NE(foreign, nullptr);
  EXPECT_EQ(Shape(second), "b[]");
}

TEST(DomDocument, CreatesAndFreesItsOwnWalkersOnly) {
  XmlFixture f;
  TdomDocument* doc = f.Parse("<a/>");
  TdomDocument* otherDoc = f.Parse("<b/>");
  try {
    doc->createTreeWalker(nullptr, 31, nullptr, true);
    ADD_FAILURE();
  } catch (const ENot_Supported_Err& e) {
    EXPECT_EQ(e.Message(), "Not supported error.");
  }

  TdomTreeWalker* walker = doc->createTreeWalker(doc->lastChild(), 31, nullptr, true);
  EXPECT_EQ(walker->root(), doc->documentElement());
  EXPECT_EQ(walker->currentNode(), walker->root());
  try {
    otherDoc->freeTreeWalker(walker);
    ADD_FAILURE();
  } catch (const EWrong_Document_Err& e) {
    EXPECT_EQ(e.Message(), "Wrong document error.");
  }
  EXPECT_NE(walker, nullptr);
  doc->freeTreeWalker(walker);
  EXPECT_EQ(walker, nullptr);
  doc->freeTreeWalker(walker);  // nil: nothing happens
}

TEST(XmlToDomParser, NeedsADomImplementation) {
  TXmlToDomParser parser(nullptr);
  TStringStream stream("<a/>");
  EXPECT_THROW(parser.streamToDom(&stream), ENot_Supported_Err);
}

}  // namespace
