#pragma once
// A tree of text nodes that reports double-clicks on the whole control and numbers its nodes
// in pre-order (each node before its children, collapsed nodes included).

#include <QTreeWidget>

#include <functional>
#include <string>

using TTreeNode = QTreeWidgetItem;

class TTreeView : public QTreeWidget {
  Q_OBJECT

public:
  explicit TTreeView(QWidget* parent);

  // Adds a top-level node after the last one. Nodes are added through Add and AddChild only,
  // which keep the node count.
  TTreeNode* Add(const std::string& text);
  // Adds a node as the last child of parent. The parent may be a node of no tree yet.
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  // A node of no tree yet. Giving a node its children before it joins the tree costs the view
  // one notice instead of one per child.
  static TTreeNode* CreateNode(const std::string& text);
  // Makes node, with every node under it, the last child of parent, or the last top-level node
  // when parent is nullptr.
  void AttachChild(TTreeNode* parent, TTreeNode* node);
  // Removes every node.
  void Clear();
  // The number of nodes in the whole tree.
  int Count() const { return count_; }

  // The selected node, or nullptr.
  TTreeNode* Selected() const;
  // The node's position, counted from 0, in a pre-order walk of the whole tree.
  int AbsoluteIndex(const TTreeNode* node) const;

  // Raised for every double-click of the left button on the control, also away from any node.
  std::function<void(QObject* Sender)> OnDblClick;

protected:
  // A press away from every node leaves the selection as it is.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A node whose text is cut off by the tree's edge shows its whole text as a tooltip.
  bool viewportEvent(QEvent* event) override;

private:
  int count_ = 0;
};
