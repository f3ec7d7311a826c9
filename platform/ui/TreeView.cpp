#include "platform/ui/TreeView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include "platform/ui/Application.h"

namespace {

int SubtreeSize(const TTreeNode* node) {
  int size = 1;
  for (int i = 0; i < node->childCount(); ++i) size += SubtreeSize(node->child(i));
  return size;
}

TTreeNode* NewNode(const std::string& text) {
  // Built empty and then given its text: a list of one text would cost an allocation per node,
  // and an Update adds thousands.
  auto* node = new TTreeNode();
  node->setText(0, QString::fromStdString(text));
  // Node texts can be edited in place; nothing depends on them afterwards.
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  return node;
}

// Whether nothing follows node in pre-order: it has no children and it and each of its
// ancestors is the last child of its parent.
bool IsLastInPreOrder(const TTreeNode* node) {
  if (node->childCount() > 0) return false;
  for (const TTreeNode* n = node; n != nullptr; n = n->parent()) {
    const TTreeNode* parent = n->parent();
    if (parent != nullptr) {
      if (parent->child(parent->childCount() - 1) != n) return false;
    } else {
      const QTreeWidget* tree = n->treeWidget();
      if (tree->topLevelItem(tree->topLevelItemCount() - 1) != n) return false;
    }
  }
  return true;
}

}  // namespace

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A node folded out of sight does not stay selected: the node that hides it takes the
  // selection over, so that a double-click never acts on a node the user cannot see.
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* collapsed) {
    const TTreeNode* selected = Selected();
    if (selected == nullptr) return;
    for (const TTreeNode* n = selected->parent(); n != nullptr; n = n->parent()) {
      if (n == collapsed) {
        setCurrentItem(collapsed);
        return;
      }
    }
  });
}

TTreeNode* TTreeView::Add(const std::string& text) {
  TTreeNode* node = NewNode(text);
  addTopLevelItem(node);
  ++count_;
  return node;
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text) {
  if (parent == nullptr) return Add(text);
  TTreeNode* node = NewNode(text);
  parent->addChild(node);
  if (parent->treeWidget() == this) ++count_;
  return node;
}

TTreeNode* TTreeView::CreateNode(const std::string& text) { return NewNode(text); }

void TTreeView::AttachChild(TTreeNode* parent, TTreeNode* node) {
  const int added = SubtreeSize(node);
  if (parent == nullptr) addTopLevelItem(node);
  else parent->addChild(node);
  count_ += added;
}

void TTreeView::Clear() {
  clear();
  count_ = 0;
}

TTreeNode* TTreeView::Selected() const {
  const QList<QTreeWidgetItem*> selection = selectedItems();
  return selection.isEmpty() ? nullptr : selection.first();
}

int TTreeView::AbsoluteIndex(const TTreeNode* node) const {
  if (node == nullptr || node->treeWidget() != this) return -1;
  // A node just added at the end, the common case while a tree fills, needs no walk.
  if (IsLastInPreOrder(node)) return count_ - 1;
  int index = 0;
  for (QTreeWidgetItemIterator it(const_cast<TTreeView*>(this)); *it != nullptr; ++it, ++index) {
    if (*it == node) return index;
  }
  return -1;
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
  if (itemAt(event->position().toPoint()) == nullptr) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  // Only the left button double-clicks; the others merely press twice.
  if (event->button() == Qt::LeftButton && OnDblClick) Guarded([&] { OnDblClick(this); });
}

bool TTreeView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const TTreeNode* node = itemAt(help->pos());
  if (node != nullptr) {
    const QRect rect = visualItemRect(node);
    constexpr int kTextMargins = 8;  // the item's own padding on both sides of its text
    const int textRight = rect.left() + fontMetrics().horizontalAdvance(node->text(0)) + kTextMargins;
    if (textRight > viewport()->width()) {
      // A tooltip reads markup, and a title comes from a feed: escaped, markup in it shows as
      // the text it is instead of being followed (a picture in it could name any file,
      // /dev/zero included). Kept on one line with every blank, as the node shows it.
      const QString tip = Qt::convertFromPlainText(node->text(0), Qt::WhiteSpacePre);
      QToolTip::showText(help->globalPos(), tip, viewport(), rect);
      return true;
    }
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}
