#pragma once
// A tree of text nodes that reports double-clicks on the whole control and numbers its nodes
// in pre-order (each node before its children, collapsed nodes included).

#include <QTreeView>
#include <functional>
#include <string_view>

#include "platform/ui/TreeModel.h"

class TTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TTreeView(QWidget* parent);

  // Adds a top-level node after the last one.
  TTreeNode* Add(std::string_view text) { return model_->AddChild(nullptr, text); }
  // Adds a node as the last child of parent. The parent may be a node that has not joined the
  // tree yet.
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text) { return model_->AddChild(parent, text); }
  // A node that has not joined the tree yet. Giving a node its children before it joins costs
  // the view one notice instead of one per child. Clear frees it too, joined or not.
  TTreeNode* CreateNode(std::string_view text) { return model_->CreateNode(text); }
  // Makes node, with every node under it, the last child of parent, or the last top-level node
  // when parent is nullptr.
  void AttachChild(TTreeNode* parent, TTreeNode* node) { model_->AttachChild(parent, node); }
  // Removes and frees every node.
  void Clear() { model_->Clear(); }
  // The number of nodes in the whole tree.
  int Count() const { return model_->Count(); }
  int TopLevelCount() const { return model_->TopLevelCount(); }
  TTreeNode* TopLevel(int index) const { return model_->TopLevel(index); }

  // The selected node, or nullptr.
  TTreeNode* Selected() const;
  // The node's position, counted from 0, in a pre-order walk of the whole tree; -1 for a node
  // that is not in it.
  int AbsoluteIndex(const TTreeNode* node) const { return model_->AbsoluteIndex(node); }
  // Where the view's item functions know the node; invalid for a node that is not in the tree.
  QModelIndex IndexOf(const TTreeNode* node) const { return model_->IndexOf(node); }
  // The node under a point of the viewport, or nullptr.
  TTreeNode* NodeAt(const QPoint& point) const { return model_->NodeOf(indexAt(point)); }

  // Raised for every double-click of the left button on the control, also away from any node.
  std::function<void(QObject* Sender)> OnDblClick;

 protected:
  // A press away from every node leaves the selection as it is.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A node whose text is cut off by the tree's edge shows its whole text as a tooltip.
  bool viewportEvent(QEvent* event) override;

 private:
  TTreeModel* model_;
};
