#pragma once
// The nodes of a TTreeView and the item model through which the view shows them. A tree of
// thousands of headlines is filled in one go and thrown away at the next Update, so nodes are
// small records kept in blocks: a node costs no allocation of its own, and clearing the tree
// frees every block at once. A node's text is kept as UTF-8 and becomes a QString only when the
// view asks for a row it shows.

#include <QAbstractItemModel>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextStore.h"

class TTreeModel;
class TTreeView;

// One node: its text and its children, in the order they were added. Nodes are created and freed
// by their tree only.
class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  // The node's text, in UTF-8.
  std::string Text() const { return std::string(TextView()); }
  std::string_view TextView() const { return std::string_view(text_, textSize_); }
  // The node above, or nullptr for a top-level node and for the top of nodes that have not
  // joined a tree yet.
  TTreeNode* Parent() const;
  // The number of children.
  int Count() const { return static_cast<int>(children_.size()); }
  // The child at a position counted from 0, or nullptr outside 0 to Count-1.
  TTreeNode* Item(int index) const;
  // The node's position among its parent's children.
  int Index() const { return row_; }
  // The view whose tree the node is in, or nullptr while it has not joined one.
  TTreeView* TreeView() const;
  // Whether the view shows the node's children. A node that has not joined a tree is collapsed.
  bool Expanded() const;
  void SetExpanded(bool expanded);
  // Selecting a node makes it the view's current node and the only selected one.
  bool Selected() const;
  void SetSelected(bool selected);

 private:
  friend class TTreeModel;
  friend class TNodeStore;
  TTreeNode(TTreeModel* model, std::string_view text)
      : model_(model), text_(text.data()), textSize_(text.size()) {}
  ~TTreeNode() = default;

  TTreeModel* model_;
  TTreeNode* parent_ = nullptr;  // the model's hidden root above a top-level node
  const char* text_;             // kept in the model's text blocks
  size_t textSize_;
  int row_ = 0;
  std::vector<TTreeNode*> children_;
};

// Keeps nodes and their texts in blocks, and frees them all at once.
class TNodeStore {
 public:
  TNodeStore() = default;
  ~TNodeStore() { Clear(); }
  TNodeStore(const TNodeStore&) = delete;
  TNodeStore& operator=(const TNodeStore&) = delete;

  TTreeNode* New(TTreeModel* model, std::string_view text);
  // A copy of text that lives until Clear.
  std::string_view Keep(std::string_view text) { return texts_.Keep(text); }
  void Clear();

 private:
  static constexpr int kNodesPerBlock = 512;
  struct NodeBlock {
    alignas(TTreeNode) std::byte bytes[kNodesPerBlock * sizeof(TTreeNode)];
  };

  std::vector<std::unique_ptr<NodeBlock>> nodeBlocks_;
  int nodesInLastBlock_ = kNodesPerBlock;
  TTextStore texts_;
};

// One column of node texts, editable in place, numbered by the nodes' positions among their
// siblings. The model belongs to its view.
class TTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TTreeModel(TTreeView* view);
  ~TTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  bool hasChildren(const QModelIndex& parent) const override;
  // The node's text, always as plain text, for showing and for editing.
  QVariant data(const QModelIndex& index, int role) const override;
  // An edit changes the node's text and nothing else.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // A node of no tree yet; it joins through AttachChild. Clear frees it, joined or not.
  TTreeNode* CreateNode(std::string_view text);
  // Adds a node as the last child of parent, or as the last top-level node when parent is
  // nullptr. The parent may be a node that has not joined the tree yet.
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
  // Makes node, which has not joined the tree and has no parent, with every node under it the
  // last child of parent, or the last top-level node when parent is nullptr: one notice to the
  // view for all of them.
  void AttachChild(TTreeNode* parent, TTreeNode* node);
  // Frees every node: one reset for the view.
  void Clear();

  // The number of nodes that have joined the tree.
  int Count() const { return count_; }
  int TopLevelCount() const { return root_.Count(); }
  TTreeNode* TopLevel(int index) const { return root_.Item(index); }
  // Whether node is in this tree.
  bool Holds(const TTreeNode* node) const;
  // The node's position, counted from 0, in a pre-order walk of the whole tree, or -1 when it is
  // not in this tree.
  int AbsoluteIndex(const TTreeNode* node) const;

  QModelIndex IndexOf(const TTreeNode* node) const;
  TTreeNode* NodeOf(const QModelIndex& index) const;
  TTreeView* View() const { return view_; }

 private:
  friend class TTreeNode;
  TTreeNode* ParentOrRoot(TTreeNode* parent) { return parent != nullptr ? parent : &root_; }
  void Link(TTreeNode* parent, TTreeNode* node);

  TTreeView* view_;
  TNodeStore store_;
  TTreeNode root_{this, {}};  // hidden; the top-level nodes are its children
  int count_ = 0;
};
