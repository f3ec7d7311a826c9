/*
 * Drives a TTreeView in-process on QtFixture's shared QApplication. It checks how the view numbers
 * nodes in pre-order, how nodes built off the tree join it, and how clearing, collapsing, double
 * clicks, tooltips and in-place edits behave. Each test builds nodes with Add, AddChild, or
 * CreateNode followed by AttachChild, then reads the results through Count, AbsoluteIndex,
 * Selected and the view's geometry. Tests that depend on layout first show the widget at a fixed
 * size, so visualRect and tooltips have a real viewport to work with. One test wraps the view's
 * model in Qt's QAbstractItemModelTester and collects its warnings through a process-wide message
 * handler.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <string>

#include "platform/ui/TreeView.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Base-class constructors run before members, so QtFixture has made the QApplication by the time
// the tree member is built.
class TreeViewTest : public QtFixture {
 protected:
  // The text that the tooltip over node puts on the screen, empty when none shows.
  QString TipOf(const TTreeNode* node) {
    // The help event carries the viewport-local point and its global equivalent, as a real hover
    // would. sendEvent delivers it synchronously, so the tooltip's state can be read straight
    // after.
    const QPoint at = tree.visualRect(tree.IndexOf(node)).center();
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    // When the view decides no tooltip is due, QToolTip stays hidden and the answer is an empty
    // QString, which the tests compare against.
    if (!QToolTip::isVisible()) return QString();
    // QToolTip draws its text in a top-level QLabel named qtooltip_label. Finding that label lets
    // ShownText report what is drawn rather than the raw tooltip string.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      const auto* label = qobject_cast<const QLabel*>(widget);
      if (label != nullptr && label->objectName() == "qtooltip_label" && label->isVisible()) {
        return ShownText(*label);
      }
    }
    return QString();
  }

  struct Nodes {
    TTreeNode* root;
    TTreeNode* site;
    TTreeNode* item;
  };
  // A shown tree of a root, a site under it and a headline under the site; the root expanded.
  Nodes ShowRootSiteAndHeadline() {
    // A fixed size and show() give the view a laid-out viewport, so clicks and visualRect have
    // real geometry.
    tree.resize(200, 200);
    tree.show();
    TTreeNode* root = tree.Add("root");
    TTreeNode* site = tree.AddChild(root, "site");
    TTreeNode* item = tree.AddChild(site, "headline");
    // Only root is expanded, so site shows as a row while its headline stays folded away until a
    // test expands site.
    root->SetExpanded(true);
    return {root, site, item};
  }

  TTreeView tree{nullptr};
};

// Worked numbering: root 0, a 1, a1 2, then a2 at 3. a2 was added after b but placed under a, so b
// and b1 shift to 4 and 5, and second is 6. A null node gets -1.
TEST_F(TreeViewTest, AbsoluteIndicesCountEveryNodeInPreOrderCollapsedOnesIncluded) {
  TTreeNode* root = tree.Add("root");
  TTreeNode* a = tree.AddChild(root, "a");
  TTreeNode* a1 = tree.AddChild(a, "a1");
  TTreeNode* b = tree.AddChild(root, "b");
  TTreeNode* b1 = tree.AddChild(b, "b1");
  // Children added to an earlier node move everything after them.
  TTreeNode* a2 = tree.AddChild(a, "a2");
  TTreeNode* second = tree.Add("second");
  EXPECT_EQ(tree.Count(), 7);
  EXPECT_EQ(tree.AbsoluteIndex(root), 0);
  EXPECT_EQ(tree.AbsoluteIndex(a), 1);
  EXPECT_EQ(tree.AbsoluteIndex(a1), 2);
  EXPECT_EQ(tree.AbsoluteIndex(a2), 3);
  EXPECT_EQ(tree.AbsoluteIndex(b), 4);
  EXPECT_EQ(tree.AbsoluteIndex(b1), 5);
  EXPECT_EQ(tree.AbsoluteIndex(second), 6);
  EXPECT_EQ(tree.AbsoluteIndex(nullptr), -1);
}

// CreateNode builds site off the tree. Until AttachChild joins it, its nodes report no TreeView
// and neither Count nor AbsoluteIndex counts them.
TEST_F(TreeViewTest, ANodeGivenItsChildrenBeforeJoiningCountsThemWhenItJoins) {
  TTreeNode* root = tree.Add("root");
  TTreeNode* site = tree.CreateNode("site");
  tree.AddChild(tree.AddChild(site, "a"), "a1");
  TTreeNode* b = tree.AddChild(site, "b");
  EXPECT_EQ(tree.Count(), 1);
  EXPECT_EQ(site->TreeView(), nullptr);
  EXPECT_EQ(tree.AbsoluteIndex(b), -1);
  // Attaching brings all four nodes in at once: Count goes from 1 to 5, site lands at 1 right
  // after root, and b lands at 4, after site, a and a1.
  tree.AttachChild(root, site);
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(b->TreeView(), &tree);
  EXPECT_EQ(b->Parent(), site);
  EXPECT_EQ(site->Parent(), root);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(tree.AbsoluteIndex(site), 1);
  EXPECT_EQ(tree.AbsoluteIndex(b), 4);
  // A child added to root after the attached subtree is numbered past all of it, at 5.
  EXPECT_EQ(tree.AbsoluteIndex(tree.AddChild(root, "next")), 5);
}

// Clear empties the tree and drops the selection. A node added afterwards starts unexpanded and is
// numbered from 0 again.
TEST_F(TreeViewTest, ClearingStartsTheNumberingOverWithNothingSelectedOrExpanded) {
  TTreeNode* old = tree.Add("old");
  tree.AddChild(old, "child")->SetSelected(true);
  old->SetExpanded(true);
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.TopLevelCount(), 0);
  EXPECT_EQ(tree.Selected(), nullptr);
  TTreeNode* root = tree.Add("new");
  EXPECT_FALSE(root->Expanded());
  EXPECT_EQ(tree.AbsoluteIndex(root), 0);
  EXPECT_EQ(tree.AbsoluteIndex(tree.AddChild(root, "x")), 1);
}

// The click and the double click land at y 180, well below the single row. This shows that
// OnDblClick fires with no node under the pointer and that the click on empty space doesn't clear
// the selection the handler acts on.
TEST_F(TreeViewTest, ADoubleClickAnywhereRaisesOnDblClickAndTheSelectionIsWhatItActsOn) {
  int clicks = 0;
  tree.OnDblClick = [&](QObject* sender) {
    EXPECT_EQ(sender, &tree);
    ++clicks;
  };
  tree.resize(200, 200);
  tree.show();
  EXPECT_EQ(tree.Selected(), nullptr);
  TTreeNode* root = tree.Add("root");
  root->SetSelected(true);
  EXPECT_EQ(tree.Selected(), root);
  // Far below the only node.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  // The single click before the double click must not count, so exactly one event is raised.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tree.Selected(), root);
}

// Selection moves to a collapsing node only when the fold hides the selected node; a selected node
// outside the folded branch keeps it.
TEST_F(TreeViewTest, CollapsingANodeTakesOverTheSelectionOfANodeItHides) {
  const auto [root, site, item] = ShowRootSiteAndHeadline();
  TTreeNode* other = tree.AddChild(root, "other");
  site->SetExpanded(true);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree.visualRect(tree.IndexOf(item)).center());
  ASSERT_EQ(tree.Selected(), item);
  // A click on the site's expander folds the headline away.
  const QRect siteRect = tree.visualRect(tree.IndexOf(site));
  // The expander sits in the indentation left of the row, so a point half an indentation left of
  // the row's left edge, at its vertical centre, hits it.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(siteRect.left() - tree.indentation() / 2, siteRect.center().y()));
  ASSERT_FALSE(site->Expanded());
  EXPECT_EQ(tree.Selected(), site);
  // A node outside the folded one keeps the selection.
  other->SetSelected(true);
  // Expanding and folding site again while other is selected leaves other selected, because other
  // isn't under site.
  site->SetExpanded(true);
  site->SetExpanded(false);
  EXPECT_EQ(tree.Selected(), other);
  // Folding root hides other, so root takes the selection.
  root->SetExpanded(false);
  EXPECT_EQ(tree.Selected(), root);
}

// Right and middle double clicks are sent first and neither may count; the left double click after
// them brings the count to exactly one.
TEST_F(TreeViewTest, OnlyADoubleClickOfTheLeftButtonRaisesOnDblClick) {
  int clicks = 0;
  tree.OnDblClick = [&](QObject*) { ++clicks; };
  tree.resize(200, 200);
  tree.show();
  tree.Add("root")->SetSelected(true);
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseDClick(tree.viewport(), button, Qt::NoModifier, QPoint(100, 180));
  }
  EXPECT_EQ(clicks, 0);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  EXPECT_EQ(clicks, 1);
}

// At 120 pixels wide the short title fits and gets no tooltip. The long title is cut off, and its
// tooltip holds the whole text, compared against the std::string the node stores.
TEST_F(TreeViewTest, ANodeCutOffByTheEdgeShowsItsWholeTextAsATooltip) {
  tree.resize(120, 100);
  tree.show();
  TTreeNode* shortNode = tree.Add("Short");
  TTreeNode* longNode = tree.Add("A headline far too long for so narrow a tree");
  EXPECT_EQ(TipOf(shortNode), QString());
  EXPECT_EQ(TipOf(longNode).toStdString(), longNode->Text());
}

TEST_F(TreeViewTest, ATooltipShowsMarkupInATitleAsItIsAndReadsNothingItNames) {
  QTemporaryDir folder;
  const QString picture = folder.filePath("picture.png");
  // The file really exists, so anything following the img tag in the title would open it and show
  // up on the inotify watch.
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not much of a picture");
  file.close();
  // The watch starts after the file has been written and closed, so those writes don't count as an
  // open.
  OpenWatch watch(picture.toStdString());
  tree.resize(120, 100);
  tree.show();
  const QString title = "<img src=\"" + picture + "\"> <b>a headline</b> &amp; far too long";
  TTreeNode* node = tree.Add(title.toStdString());
  EXPECT_EQ(node->Text(), title.toStdString());
  // ShownText would strip the tags if the label read the text as markup, so equality here means
  // the tooltip shows the title as plain text.
  EXPECT_EQ(TipOf(node).toStdString(), title.toStdString());
  EXPECT_FALSE(watch.Opened());
}

// Qt's own checker of item models watches every change and answers every question a view may
// ask; it reports a fault as a warning that starts with "FAIL!".
QStringList modelFaults;
// Installed as Qt's message handler, it keeps only warnings that carry the tester's FAIL! marker
// and drops every other message.
void RecordModelFault(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && message.contains("FAIL!")) modelFaults.append(message);
}

TEST_F(TreeViewTest, TheTreeAnswersAsQtsModelCheckerExpectsThroughEveryChange) {
  modelFaults.clear();
  // The previous handler is kept so it can be put back once the tester is gone.
  const QtMessageHandler previous = qInstallMessageHandler(RecordModelFault);
  {
    // In Warning mode the tester reports through Qt warnings instead of stopping the test, so
    // every failure reaches RecordModelFault and is listed at the end.
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    tree.resize(200, 200);
    tree.show();
    // Two passes check that the model still answers correctly when the same steps run again on a
    // tree emptied by Clear.
    for (int pass = 0; pass < 2; ++pass) {
      TTreeNode* root = tree.Add("root");
      root->SetExpanded(true);
      tree.AddChild(tree.AddChild(root, "joined one by one"), "and its child");
      TTreeNode* site = tree.CreateNode("joined at once");
      tree.AddChild(tree.AddChild(site, "a"), "a1");
      tree.AddChild(site, "b");
      tree.AttachChild(root, site);
      // A null parent attaches the new node at the top level.
      tree.AttachChild(nullptr, tree.CreateNode("second top-level node"));
      site->SetExpanded(true);
      site->Item(1)->SetSelected(true);
      // An edit made through the model's setData, as a delegate would make it, must be accepted.
      ASSERT_TRUE(tree.model()->setData(tree.IndexOf(site->Item(0)), "edited", Qt::EditRole));
      // Lets queued view updates run while the tester is still watching the model.
      QApplication::processEvents();
      tree.Clear();
    }
  }
  // Restored before the assertion so that later tests log as usual.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(modelFaults.isEmpty()) << modelFaults.join("\n").toStdString();
}

// F2 opens the view's inline editor on the selected site. The test types new text that includes
// markup and commits it with Return.
TEST_F(TreeViewTest, AnEditInPlaceChangesTheNodesTextAndNothingElse) {
  const auto [root, site, item] = ShowRootSiteAndHeadline();
  site->SetSelected(true);
  QTest::keyClick(&tree, Qt::Key_F2);
  // The editor is a QLineEdit child of the viewport; finding none means editing never started.
  auto* editor = tree.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "site");
  editor->selectAll();
  QTest::keyClicks(editor, "Renamed <b>site</b>");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor hands its text over from the event loop
  // The markup is stored exactly as typed. Nothing else changes: three nodes, the headline still
  // site's first child at index 2, site still selected and still folded.
  EXPECT_EQ(site->Text(), "Renamed <b>site</b>");
  EXPECT_EQ(tree.Count(), 3);
  EXPECT_EQ(site->Item(0), item);
  EXPECT_EQ(tree.AbsoluteIndex(item), 2);
  EXPECT_EQ(tree.Selected(), site);
  EXPECT_FALSE(site->Expanded());
}

// Nodes built off the tree and attached whole must each arrive with one row insertion and show
// folded, one row after another, under root.
TEST_F(TreeViewTest, ANodeJoiningWithItsChildrenShowsCollapsedBelowTheOthers) {
  tree.resize(200, 400);
  tree.show();
  TTreeNode* root = tree.Add("root");
  root->SetExpanded(true);
  // Two attaches of a site with five headlines each must give two rowsInserted signals, not
  // twelve.
  QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
  for (const char* name : {"one", "two"}) {
    TTreeNode* site = tree.CreateNode(name);
    for (int i = 0; i < 5; ++i) tree.AddChild(site, "headline " + std::to_string(i));
    tree.AttachChild(root, site);
  }
  EXPECT_EQ(inserted.count(), 2);
  QApplication::processEvents();
  TTreeNode* one = root->Item(0);
  TTreeNode* two = root->Item(1);
  const auto rect = [&](const TTreeNode* node) { return tree.visualRect(tree.IndexOf(node)); };
  // Rows must stack with no gap: each row's top is the previous row's bottom plus one.
  const int rowHeight = rect(root).height();
  ASSERT_GT(rowHeight, 0);
  EXPECT_EQ(rect(one).top(), rect(root).bottom() + 1);
  EXPECT_EQ(rect(two).top(), rect(one).bottom() + 1);
  // A child row is indented further right than its parent.
  EXPECT_GT(rect(one).left(), rect(root).left());
  EXPECT_FALSE(one->Expanded());
  EXPECT_TRUE(rect(one->Item(0)).isEmpty());
  EXPECT_EQ(tree.NodeAt(rect(two).center()), two);

  // Expanding one places its headlines right under it and pushes two below the fifth headline,
  // while two's own children stay hidden.
  one->SetExpanded(true);
  QApplication::processEvents();
  EXPECT_EQ(rect(one->Item(0)).top(), rect(one).bottom() + 1);
  EXPECT_EQ(rect(two).top(), rect(one->Item(4)).bottom() + 1);
  EXPECT_TRUE(rect(two->Item(0)).isEmpty());
}

}  // namespace
