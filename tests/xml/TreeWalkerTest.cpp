/*
 * Tests TdomTreeWalker navigation under a filter. Skipped nodes are passed over but searched
 * inside, rejected nodes are passed over with everything under them, and the walker never leaves
 * the subtree under its root. NameFilter answers by element name or text value and counts its
 * calls, and WalkFixture parses a literal, roots a walker at its document element and can place it
 * on a named node. Two tests use thousands to a million nested skipped elements to check that
 * climbing isn't repeated per node and that nothing recurses per level.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XmlTestSupport.h"
#include "platform/xml/TreeWalker.h"
#include "platform/xml/XmlExceptions.h"

namespace {

// Default what-to-show mask for walkers in these tests, the same 31 that DomTest passes.
constexpr TdomWhatToShow kElementsTextCdata = 31;

// Judges nodes by name (texts by their value); other names are accepted. Counts the questions.
class NameFilter : public TdomNodeFilter {
 public:
  explicit NameFilter(std::map<std::string, TdomFilterResult> rules) : rules_(std::move(rules)) {}
  // Elements are keyed by name and every other node by its value, so a rule for t matches the text
  // t; nodes with no rule are accepted.
  TdomFilterResult acceptNode(TdomNode* node) override {
    // Counted on every call, before the lookup, so tests can bound how many nodes the walker asked
    // about.
    ++asked;
    const std::string key =
        node->nodeType() == ntElement_Node ? node->nodeName() : std::string(node->nodeValue());
    auto it = rules_.find(key);
    return it == rules_.end() ? FILTER_ACCEPT : it->second;
  }
  int asked = 0;

 private:
  std::map<std::string, TdomFilterResult> rules_;
};

// Same keying as the filter, with nil for no node, so the expected strings read as names or texts.
std::string Name(const TdomNode* node) {
  if (node == nullptr) return "nil";
  return node->nodeType() == ntElement_Node ? node->nodeName() : std::string(node->nodeValue());
}

// A document and a walker over its root element.
struct WalkFixture {
  WalkFixture(const std::string& xml, std::map<std::string, TdomFilterResult> rules,
              TdomWhatToShow show = kElementsTextCdata)
      : filter(std::move(rules)) {
    doc = xml_.Parse(xml);
    walker = doc->createTreeWalker(doc->documentElement(), show, &filter, true);
  }
  // Sets the current node to the first element or text of that name, in document order.
  void At(const std::string& name) {
    // A pre-order walk over the raw tree that ignores the filter. It descends to a first child
    // when there is one, otherwise it climbs until a node has a next sibling and moves to it.
    // Climbing past the document element ends on null.
    TdomNode* node = doc->documentElement();
    while (node != nullptr && Name(node) != name) {
      if (node->firstChild()) {
        node = node->firstChild();
        continue;
      }
      while (node != nullptr && node->nextSibling() == nullptr) node = node->parentNode();
      if (node != nullptr) node = node->nextSibling();
    }
    // ASSERT inside a void helper only returns from At; the calling test goes on but is marked
    // failed.
    ASSERT_NE(node, nullptr) << name;
    walker->SetCurrentNode(node);
  }
  std::string Current() const { return Name(walker->currentNode()); }

  XmlFixture xml_;
  NameFilter filter;
  TdomDocument* doc;
  TdomTreeWalker* walker;
};

// Short names for filter results in the rule maps.
constexpr auto S = FILTER_SKIP;
constexpr auto R = FILTER_REJECT;

// The root r is rejected, yet the walker starts on it and firstChild still finds a under it.
TEST(TreeWalker, StartsOnItsRootEvenWhenTheRootIsInvisible) {
  WalkFixture w("<r><a/></r>", {{"r", R}});
  EXPECT_EQ(w.Current(), "r");
  EXPECT_EQ(Name(w.walker->firstChild()), "a");
}

// s1 is skipped, so x is tried, but x is skipped and empty. rej is rejected, so y is never
// reached. s2 is skipped, s3 is skipped and empty, so z is first. From z no child exists and the
// walker stays on z.
TEST(TreeWalker, FirstChildLooksInsideSkippedChildrenAndPassesRejectedOnes) {
  WalkFixture w("<r><s1><x/></s1><rej><y/></rej><s2><s3/><z/></s2></r>",
                {{"s1", S}, {"x", S}, {"rej", R}, {"s2", S}, {"s3", S}});
  EXPECT_EQ(Name(w.walker->firstChild()), "z");
  EXPECT_EQ(w.Current(), "z");
  EXPECT_EQ(Name(w.walker->firstChild()), "nil");
  EXPECT_EQ(w.Current(), "z");
}

// c's only child is skipped and empty, so firstChild finds nothing and doesn't wander on to after.
TEST(TreeWalker, FirstChildStaysInsideTheCurrentNode) {
  WalkFixture w("<r><c><s/></c><after/></r>", {{"s", S}});
  w.At("c");
  EXPECT_EQ(Name(w.walker->firstChild()), "nil");
  EXPECT_EQ(w.Current(), "c");
}

// From a, rej is passed with b inside it. The skipped parent s leads on to t, which is skipped and
// yields its child c. From c, the skipped parent t leads on to d, and after d nothing remains
// under the root.
TEST(TreeWalker, NextSiblingSearchesSkippedSiblingsAndGoesOnAfterAnInvisibleParent) {
  WalkFixture w("<r><s><a/><rej><b/></rej></s><t><c/></t><d/></r>", {{"s", S}, {"rej", R}, {"t", S}});
  w.At("a");
  EXPECT_EQ(Name(w.walker->nextSibling()), "c");
  EXPECT_EQ(Name(w.walker->nextSibling()), "d");
  EXPECT_EQ(Name(w.walker->nextSibling()), "nil");
  EXPECT_EQ(w.Current(), "d");
}

// a's parent p is visible, so the siblings after p aren't a's. b's parent is the root, which the
// walk never passes even when the root is skipped, and the root has no siblings within the walk.
TEST(TreeWalker, NextSiblingFindsNothingPastAVisibleParentOrTheRoot) {
  WalkFixture w("<r><p><a/></p><b/></r>", {{"r", S}});
  w.At("a");
  EXPECT_EQ(Name(w.walker->nextSibling()), "nil");
  w.At("b");
  EXPECT_EQ(Name(w.walker->nextSibling()), "nil");
  w.At("r");
  EXPECT_EQ(Name(w.walker->nextSibling()), "nil");
}

// With s skipped, a's parent is v. v's parent is the skipped root, so the answer is nil and
// current stays v. When r is visible, it is the answer.
TEST(TreeWalker, ParentNodeIsTheNearestVisibleAncestorAndTheRootOnlyWhenVisible) {
  WalkFixture skippedRoot("<r><v><s><a/></s></v><b/></r>", {{"r", S}, {"s", S}});
  skippedRoot.At("a");
  EXPECT_EQ(Name(skippedRoot.walker->parentNode()), "v");
  EXPECT_EQ(Name(skippedRoot.walker->parentNode()), "nil");
  EXPECT_EQ(skippedRoot.Current(), "v");

  WalkFixture visibleRoot("<r><s><a/></s></r>", {{"s", S}});
  visibleRoot.At("a");
  EXPECT_EQ(Name(visibleRoot.walker->parentNode()), "r");
  EXPECT_EQ(Name(visibleRoot.walker->parentNode()), "nil");
}

// 2000 v elements sit inside the innermost of 2000 nested skipped s elements. Each v is made
// current and asked for its parent, which must be r when r is visible and nil when r is skipped.
TEST(TreeWalker, ManyNodesUnderDeepInvisibleNestingClimbItOnlyOnce) {
  constexpr int kDepth = 2000;
  std::string inner;
  for (int i = 0; i < kDepth; ++i) inner += "<s>";
  for (int i = 0; i < kDepth; ++i) inner += "<v/>";
  for (int i = 0; i < kDepth; ++i) inner += "</s>";
  for (const bool rootVisible : {true, false}) {
    WalkFixture w("<r>" + inner + "</r>", {{"s", S}, {"r", rootVisible ? FILTER_ACCEPT : S}});
    int found = 0;
    for (TdomNode* v = w.walker->firstChild(); v != nullptr; v = v->nextSibling()) {
      w.walker->SetCurrentNode(v);
      // The comparison gives a bool, added as 0 or 1.
      found += Name(w.walker->parentNode()) == (rootVisible ? "r" : "nil");
    }
    EXPECT_EQ(found, kDepth);
    // Climbing the whole nesting for every node would ask about kDepth * kDepth nodes.
    EXPECT_LT(w.filter.asked, 10 * kDepth);
  }
}

// nextNode descends into the skipped r and s but not into the rejected rej, so hidden is never
// reached; text nodes count as nodes.
TEST(TreeWalker, NextNodeGoesThroughVisibleNodesInDocumentOrder) {
  WalkFixture w("<r><s>t1<rej><x>hidden</x></rej><a>t2</a></s>t3<b/></r>", {{"r", S}, {"s", S}, {"rej", R}});
  std::string order;
  while (TdomNode* n = w.walker->nextNode()) order += Name(n) + " ";
  EXPECT_EQ(order, "t1 a t2 t3 b ");
  EXPECT_EQ(w.Current(), "b");
}

// Rooted at a, which has no children, nextNode finds nothing instead of going on past a, and the
// walker stays on a.
TEST(TreeWalker, NextNodeFromTheRootSearchesOnlyInsideIt) {
  XmlFixture xml;
  TdomDocument* doc = xml.Parse("<r><a/></r>");
  NameFilter filter({});
  TdomTreeWalker* walker = doc->createTreeWalker(doc->documentElement()->firstChild(), 31, &filter, true);
  EXPECT_EQ(walker->nextNode(), nullptr);
  EXPECT_EQ(Name(walker->currentNode()), "a");
}

// The comment, instruction and reference are passed over without asking the filter, so its one
// question is about the text t. With elements only, the text before a is passed over.
TEST(TreeWalker, TypesOutsideWhatToShowAreSkippedWithoutAskingTheFilter) {
  WalkFixture w("<r><!--c--><?p d?>&e;t</r>", {});
  EXPECT_EQ(Name(w.walker->firstChild()), "t");
  EXPECT_EQ(w.filter.asked, 1);
  WalkFixture elementsOnly("<r>t<a/></r>", {}, ShowType(ntElement_Node));
  EXPECT_EQ(Name(elementsOnly.walker->firstChild()), "a");
}

// Setting a null current node throws and leaves the walker where it was.
TEST(TreeWalker, CurrentNodeCannotBeNil) {
  WalkFixture w("<r/>", {});
  EXPECT_THROW(w.walker->SetCurrentNode(nullptr), ENot_Supported_Err);
  EXPECT_EQ(w.Current(), "r");
}

// A million nested skipped s elements around one v must be parsed, walked and freed with no
// recursion per level. From v there is no sibling and, with every ancestor skipped, no parent;
// from the root, nextNode yields v and then nothing.
TEST(TreeWalker, BuildsWalksAndFreesAMillionNestedElementsWithoutRecursing) {
  constexpr int kDepth = 1000000;
  std::string xml;
  for (int i = 0; i < kDepth; ++i) xml += "<s>";
  xml += "<v/>";
  for (int i = 0; i < kDepth; ++i) xml += "</s>";
  WalkFixture w(xml, {{"s", S}});
  EXPECT_EQ(Name(w.walker->firstChild()), "v");
  EXPECT_EQ(Name(w.walker->nextSibling()), "nil");
  EXPECT_EQ(Name(w.walker->parentNode()), "nil");
  w.walker->SetCurrentNode(w.walker->root());
  EXPECT_EQ(Name(w.walker->nextNode()), "v");
  EXPECT_EQ(Name(w.walker->nextNode()), "nil");
}

}  // namespace
