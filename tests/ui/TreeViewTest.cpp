#include <gtest/gtest.h>

#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "platform/ui/TreeView.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class TreeViewTest : public QtFixture {
protected:
  // The text that the tooltip over node puts on the screen, empty when none shows.
  QString TipOf(const TTreeNode* node) {
    const QPoint at = tree.visualItemRect(node).center();
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    if (!QToolTip::isVisible()) return QString();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      const auto* label = qobject_cast<const QLabel*>(widget);
      if (label != nullptr && label->objectName() == "qtooltip_label" && label->isVisible()) {
        return ShownText(*label);
      }
    }
    return QString();
  }

  TTreeView tree{nullptr};
};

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

TEST_F(TreeViewTest, ANodeGivenItsChildrenBeforeJoiningCountsThemWhenItJoins) {
  TTreeNode* root = tree.Add("root");
  TTreeNode* site = TTreeView::CreateNode("site");
  tree.AddChild(tree.AddChild(site, "a"), "a1");
  TTreeNode* b = tree.AddChild(site, "b");
  EXPECT_EQ(tree.Count(), 1);
  tree.AttachChild(root, site);
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(tree.AbsoluteIndex(site), 1);
  EXPECT_EQ(tree.AbsoluteIndex(b), 4);
  EXPECT_EQ(tree.AbsoluteIndex(tree.AddChild(root, "next")), 5);
}

TEST_F(TreeViewTest, ClearingStartsTheNumberingOver) {
  tree.AddChild(tree.Add("old"), "child");
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  TTreeNode* root = tree.Add("new");
  EXPECT_EQ(tree.AbsoluteIndex(root), 0);
  EXPECT_EQ(tree.AbsoluteIndex(tree.AddChild(root, "x")), 1);
}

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
  root->setSelected(true);
  EXPECT_EQ(tree.Selected(), root);
  // Far below the only node.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tree.Selected(), root);
}

TEST_F(TreeViewTest, CollapsingANodeTakesOverTheSelectionOfANodeItHides) {
  tree.resize(200, 200);
  tree.show();
  TTreeNode* root = tree.Add("root");
  TTreeNode* site = tree.AddChild(root, "site");
  TTreeNode* item = tree.AddChild(site, "item");
  TTreeNode* other = tree.AddChild(root, "other");
  root->setExpanded(true);
  site->setExpanded(true);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
  ASSERT_EQ(tree.Selected(), item);
  // A click on the site's expander folds the headline away.
  const QRect siteRect = tree.visualItemRect(site);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(siteRect.left() - tree.indentation() / 2, siteRect.center().y()));
  ASSERT_FALSE(site->isExpanded());
  EXPECT_EQ(tree.Selected(), site);
  // A node outside the folded one keeps the selection.
  tree.setCurrentItem(other);
  site->setExpanded(true);
  site->setExpanded(false);
  EXPECT_EQ(tree.Selected(), other);
  root->setExpanded(false);
  EXPECT_EQ(tree.Selected(), root);
}

TEST_F(TreeViewTest, OnlyADoubleClickOfTheLeftButtonRaisesOnDblClick) {
  int clicks = 0;
  tree.OnDblClick = [&](QObject*) { ++clicks; };
  tree.resize(200, 200);
  tree.show();
  tree.Add("root")->setSelected(true);
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseDClick(tree.viewport(), button, Qt::NoModifier, QPoint(100, 180));
  }
  EXPECT_EQ(clicks, 0);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 180));
  EXPECT_EQ(clicks, 1);
}

TEST_F(TreeViewTest, ANodeCutOffByTheEdgeShowsItsWholeTextAsATooltip) {
  tree.resize(120, 100);
  tree.show();
  TTreeNode* shortNode = tree.Add("Short");
  TTreeNode* longNode = tree.Add("A headline far too long for so narrow a tree");
  EXPECT_EQ(TipOf(shortNode), QString());
  EXPECT_EQ(TipOf(longNode), longNode->text(0));
}

TEST_F(TreeViewTest, ATooltipShowsMarkupInATitleAsItIsAndReadsNothingItNames) {
  QTemporaryDir folder;
  const QString picture = folder.filePath("picture.png");
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not much of a picture");
  file.close();
  OpenWatch watch(picture.toStdString());
  tree.resize(120, 100);
  tree.show();
  const QString title = "<img src=\"" + picture + "\"> <b>a headline</b> &amp; far too long";
  TTreeNode* node = tree.Add(title.toStdString());
  EXPECT_EQ(node->text(0).toStdString(), title.toStdString());
  EXPECT_EQ(TipOf(node).toStdString(), title.toStdString());
  EXPECT_FALSE(watch.Opened());
}

TEST_F(TreeViewTest, NodeTextsCanBeEditedInPlace) {
  TTreeNode* node = tree.Add("text");
  EXPECT_TRUE(node->flags() & Qt::ItemIsEditable);
}

}  // namespace
