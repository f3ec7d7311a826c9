/*
 * Implements the node tree and the Qt item model over it. Nodes are placed with placement new in
 * TNodeStore's fixed blocks and destroyed together in Clear. Their texts live in the store's text
 * blocks, so a node holds only a pointer and a length. The model maps a QModelIndex to its node
 * through the index's internal pointer, and back through the node's row_ and parent_, with a
 * hidden root_ standing for the invalid index. AddChild and AttachChild notify the view only when
 * the parent already belongs to the tree, and count_ then grows by every node that joined.
 */
#include "platform/ui/TreeModel.h"

#include <QTreeView>
#include <algorithm>
#include <new>

#include "platform/base/Exception.h"
#include "platform/ui/TreeView.h"

namespace {

// Counts the node itself plus every node below it, recursively: a node with two leaf children
// gives 3.
int SubtreeSize(const TTreeNode* node) {
  int size = 1;
  for (int i = 0; i < node->Count(); ++i) size += SubtreeSize(node->Item(i));
  return size;
}

// Grows children geometrically before a notice to the view goes out, so that the append after
// it cannot fail half-way through the notice.
void MakeRoomForOne(std::vector<TTreeNode*>& children) {
  // Returns at once while a free slot remains. Otherwise capacity grows to at least 4 and then
  // doubles (4, 8, 16), so the push_back in Link cannot reallocate between beginInsertRows and
  // endInsertRows.
  if (children.size() < children.capacity()) return;
  GuardMemory([&] { children.reserve(std::max<size_t>(4, 2 * children.size())); });
}

}  // namespace

// The hidden root is reported as no parent. A node not yet attached has a null parent_ and also
// gives nullptr.
TTreeNode* TTreeNode::Parent() const { return parent_ == &model_->root_ ? nullptr : parent_; }

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Holds walks up to the root, so a node inside a detached subtree has no view even though its
// model_ is set.
TTreeView* TTreeNode::TreeView() const { return model_->Holds(this) ? model_->View() : nullptr; }

bool TTreeNode::Expanded() const {
  const TTreeView* view = TreeView();
  return view != nullptr && view->isExpanded(model_->IndexOf(this));
}

void TTreeNode::SetExpanded(bool expanded) {
  if (TTreeView* view = TreeView()) view->setExpanded(model_->IndexOf(this), expanded);
}

bool TTreeNode::Selected() const {
  const TTreeView* view = TreeView();
  return view != nullptr && view->selectionModel()->isSelected(model_->IndexOf(this));
}

void TTreeNode::SetSelected(bool selected) {
  TTreeView* view = TreeView();
  if (view == nullptr) return;
  const QModelIndex index = model_->IndexOf(this);
  // setCurrentIndex makes the node current and, under the view's single selection, the only
  // selected one. Deselecting leaves the current index where it was.
  if (selected)
    view->setCurrentIndex(index);
  else
    view->selectionModel()->select(index, QItemSelectionModel::Deselect);
}

TTreeNode* TNodeStore::New(TTreeModel* model, std::string_view text) {
  // The text is copied before a node slot is taken.
  const std::string_view kept = Keep(text);
  // nodesInLastBlock_ starts at kNodesPerBlock, so the first call opens a block, and every 512th
  // node after that opens another.
  if (nodesInLastBlock_ == kNodesPerBlock) {
    nodeBlocks_.push_back(std::make_unique_for_overwrite<NodeBlock>());
    nodesInLastBlock_ = 0;
  }
  // Placed nodes never move, because only the vector of block pointers grows. children_ and the
  // internal pointers of model indexes depend on this.
  void* at = nodeBlocks_.back()->bytes + static_cast<size_t>(nodesInLastBlock_) * sizeof(TTreeNode);
  auto* node = new (at) TTreeNode(model, kept);
  ++nodesInLastBlock_;
  return node;
}

void TNodeStore::Clear() {
  for (size_t b = 0; b < nodeBlocks_.size(); ++b) {
    // Only the last block can be partly filled; every earlier one holds exactly kNodesPerBlock
    // nodes.
    const int used = b + 1 == nodeBlocks_.size() ? nodesInLastBlock_ : kNodesPerBlock;
    std::byte* bytes = nodeBlocks_[b]->bytes;
    for (int i = 0; i < used; ++i) {
      std::launder(reinterpret_cast<TTreeNode*>(bytes + static_cast<size_t>(i) * sizeof(TTreeNode)))
          ->~TTreeNode();
    }
  }
  nodeBlocks_.clear();
  // Set back to full so that the next New opens a fresh block.
  nodesInLastBlock_ = kNodesPerBlock;
  // Texts are freed after the nodes, whose text_ pointers point into them.
  texts_.Clear();
}

TTreeModel::TTreeModel(TTreeView* view) : QAbstractItemModel(view), view_(view) {}

TTreeModel::~TTreeModel() = default;

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // The invalid parent index stands for the hidden root. A column other than 0, or a row outside 0
  // to Count-1, gives an invalid index.
  const TTreeNode* node = parent.isValid() ? NodeOf(parent) : &root_;
  if (node == nullptr || column != 0 || row < 0 || row >= node->Count()) return {};
  return createIndex(row, 0, node->children_[static_cast<size_t>(row)]);
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  const TTreeNode* node = NodeOf(child);
  if (node == nullptr || node->parent_ == &root_) return {};
  // A top-level node's parent is the root, which the view knows as the invalid index (checked just
  // above). Otherwise the parent's own position comes from the row_ set when it was linked.
  return createIndex(node->parent_->row_, 0, node->parent_);
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  // Children hang under column 0 only.
  if (parent.column() > 0) return 0;
  const TTreeNode* node = parent.isValid() ? NodeOf(parent) : &root_;
  return node != nullptr ? node->Count() : 0;
}

int TTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const TTreeNode* node = NodeOf(index);
  if (node == nullptr) return {};
  // The UTF-8 text is converted again on every request; nothing is cached.
  return QString::fromUtf8(node->text_, static_cast<qsizetype>(node->textSize_));
}

bool TTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TTreeNode* node = NodeOf(index);
  if (node == nullptr || role != Qt::EditRole) return false;
  // The new text is copied into the store. The old copy stays there until Clear.
  const std::string_view text = GuardMemory([&] { return store_.Keep(value.toString().toStdString()); });
  node->text_ = text.data();
  node->textSize_ = text.size();
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const {
  if (NodeOf(index) == nullptr) return Qt::NoItemFlags;
  // Node texts can be edited in place; nothing depends on them afterwards.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

TTreeNode* TTreeModel::CreateNode(std::string_view text) {
  return GuardMemory([&] { return store_.New(this, text); });
}

TTreeNode* TTreeModel::AddChild(TTreeNode* parent, std::string_view text) {
  TTreeNode* above = ParentOrRoot(parent);
  Q_ASSERT(above->model_ == this);
  TTreeNode* node = CreateNode(text);
  // Room is made before any notice, so nothing between beginInsertRows and endInsertRows
  // allocates.
  MakeRoomForOne(above->children_);
  // A parent outside the tree is invisible to the view, so the node is linked without notices and
  // count_ stays put. AttachChild counts the whole subtree when it joins.
  if (!Holds(above)) {
    Link(above, node);
    return node;
  }
  const int row = above->Count();
  beginInsertRows(IndexOf(above), row, row);
  Link(above, node);
  // Raised inside the notice, so Count already includes the node when the view reacts to
  // endInsertRows.
  ++count_;
  endInsertRows();
  return node;
}

void TTreeModel::AttachChild(TTreeNode* parent, TTreeNode* node) {
  TTreeNode* above = ParentOrRoot(parent);
  Q_ASSERT(above->model_ == this && node->model_ == this && node->parent_ == nullptr && node != &root_);
  MakeRoomForOne(above->children_);
  if (!Holds(above)) {
    Link(above, node);
    return;
  }
  const int row = above->Count();
  // Measured before linking. For example, a node with two children and one grandchild adds 4 to
  // count_, while the view hears of one row and asks for its children later.
  const int added = SubtreeSize(node);
  beginInsertRows(IndexOf(above), row, row);
  Link(above, node);
  count_ += added;
  endInsertRows();
}

void TTreeModel::Clear() {
  beginResetModel();
  // The root's list is emptied before the store destroys the nodes it points to; the root itself
  // is not in the store.
  root_.children_.clear();
  store_.Clear();
  count_ = 0;
  endResetModel();
}

bool TTreeModel::Holds(const TTreeNode* node) const {
  if (node == nullptr || node->model_ != this) return false;
  while (node->parent_ != nullptr) node = node->parent_;
  return node == &root_;
}

int TTreeModel::AbsoluteIndex(const TTreeNode* node) const {
  if (node == &root_ || !Holds(node)) return -1;
  // A node just added at the end, the common case while a tree fills, needs no walk: nothing
  // follows it when it has no children and it and each of its ancestors is the last child.
  bool last = node->children_.empty();
  // For example, with top-level A holding B and C: C is a leaf at row 1 of 2, and A is at row 0 of
  // 1, so C gets count_-1 = 2.
  for (const TTreeNode* n = node; last && n != &root_; n = n->parent_) {
    last = n->row_ == n->parent_->Count() - 1;
  }
  if (last) return count_ - 1;
  // Otherwise the nodes before it: each ancestor, and every node under the earlier siblings of
  // the node and of each ancestor.
  int index = -1;
  // Tracing B (row 0 under A): index goes from -1 to 0 for B and to 1 for A. For C, B's subtree
  // adds 1 on the way, giving 2.
  for (const TTreeNode* n = node; n != &root_; n = n->parent_) {
    ++index;
    for (int i = 0; i < n->row_; ++i) index += SubtreeSize(n->parent_->children_[static_cast<size_t>(i)]);
  }
  return index;
}

QModelIndex TTreeModel::IndexOf(const TTreeNode* node) const {
  if (node == &root_ || !Holds(node)) return {};
  return createIndex(node->row_, 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TTreeModel::NodeOf(const QModelIndex& index) const {
  // An invalid index, or one from another model, gives nullptr, so a pointer that is not a node is
  // never cast.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TTreeNode*>(index.internalPointer());
}

void TTreeModel::Link(TTreeNode* parent, TTreeNode* node) {
  node->parent_ = parent;
  // row_ is taken before the push, so the first child is row 0; parent() hands this row to the
  // view.
  node->row_ = parent->Count();
  parent->children_.push_back(node);
}
