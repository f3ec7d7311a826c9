#include "platform/ui/TreeView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>

#include "platform/ui/Application.h"

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent), model_(new TTreeModel(this)) {
  setModel(model_);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A node folded out of sight does not stay selected: the node that hides it takes the
  // selection over, so that a double-click never acts on a node the user cannot see.
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    TTreeNode* collapsed = model_->NodeOf(index);
    const TTreeNode* selected = Selected();
    if (collapsed == nullptr || selected == nullptr) return;
    for (const TTreeNode* n = selected->Parent(); n != nullptr; n = n->Parent()) {
      if (n == collapsed) {
        collapsed->SetSelected(true);
        return;
      }
    }
  });
}

TTreeNode* TTreeView::Selected() const {
  const QModelIndexList selection = selectionModel()->selectedIndexes();
  return selection.isEmpty() ? nullptr : model_->NodeOf(selection.first());
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
  if (!indexAt(event->position().toPoint()).isValid()) {
    event->accept();
    return;
  }
  QTreeView::mousePressEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  // Only the left button double-clicks; the others merely press twice.
  if (event->button() == Qt::LeftButton && OnDblClick) Guarded([&] { OnDblClick(this); });
}

bool TTreeView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid()) {
    const QRect rect = visualRect(index);
    const QString text = model_->data(index, Qt::DisplayRole).toString();
    constexpr int kTextMargins = 8;  // the item's own padding on both sides of its text
    const int textRight = rect.left() + fontMetrics().horizontalAdvance(text) + kTextMargins;
    if (textRight > viewport()->width()) {
      // A tooltip reads markup, and a title comes from a feed: escaped, markup in it shows as
      // the text it is instead of being followed (a picture in it could name any file,
      // /dev/zero included). Kept on one line with every blank, as the node shows it.
      const QString tip = Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
      QToolTip::showText(help->globalPos(), tip, viewport(), rect);
      return true;
    }
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}
