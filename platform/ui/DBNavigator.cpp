/*
 * Builds a six-button navigator whose clicks become calls on the data source's table. Each click
 * goes through Guarded into BtnClick, which first hands pending edit text to the record, then
 * moves, inserts, deletes, posts or cancels. The table's notices arrive through the TDataLink
 * overrides, and each one works out every button's enabled state afresh in UpdateButtons.
 */
#include "platform/ui/DBNavigator.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

namespace {

// Indexed by TNavigateBtn, so the order must match the enum's; each name becomes its button's
// object and accessible name.
constexpr const char* kButtonNames[] = {"nbPrior", "nbNext", "nbInsert", "nbDelete", "nbPost", "nbCancel"};

// The buttons' glyphs, drawn rather than shipped: a triangle for each move, plus and minus,
// a tick and a cross.
QIcon Glyph(TNavigateBtn which, const QColor& ink) {
  // Each glyph is drawn on a transparent 12-by-12 pixmap, the size the buttons are told to show.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(ink);
  switch (which) {
    case nbPrior:
      p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(8, 10), QPointF(3, 6)}));
      break;
    case nbNext:
      p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(4, 10), QPointF(9, 6)}));
      break;
    case nbInsert:
      p.drawLine(QPointF(6, 1.5), QPointF(6, 10.5));
      p.drawLine(QPointF(1.5, 6), QPointF(10.5, 6));
      break;
    case nbDelete:
      p.drawLine(QPointF(1.5, 6), QPointF(10.5, 6));
      break;
    case nbPost:
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(1.5, 6), QPointF(4.5, 9.5), QPointF(10.5, 2.5)}));
      break;
    case nbCancel:
      p.drawLine(QPointF(2, 2), QPointF(10, 10));
      p.drawLine(QPointF(10, 2), QPointF(2, 10));
      break;
  }
  p.end();
  return QIcon(pixmap);
}

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  const QColor ink = palette().color(QPalette::ButtonText);
  // Six is the count of TNavigateBtn values; i is both the enum value and the index into buttons_
  // and kButtonNames.
  for (int i = 0; i < 6; ++i) {
    const auto which = static_cast<TNavigateBtn>(i);
    auto* button = new QToolButton(this);
    button->setObjectName(kButtonNames[i]);
    button->setAccessibleName(kButtonNames[i]);
    button->setIcon(Glyph(which, ink));
    button->setIconSize(QSize(12, 12));
    // The edits keep the focus, so that their text is still pending when a button acts.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, which] { Guarded([&] { BtnClick(which); }); });
    buttons_[i] = button;
  }
  LayOut();
  UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn which) {
  TDataSource* source = DataSource();
  // A click with no source or an inactive table does nothing.
  if (source == nullptr || source->State() == dsInactive) return;
  TDBISAMTable* table = source->DataSet();
  const bool editing = table->State() == dsEdit || table->State() == dsInsert;
  // A text still pending in an edit belongs to the record that the button completes.
  if (editing && which != nbCancel && which != nbDelete) source->UpdateRecord();
  switch (which) {
    case nbPrior:
      table->Prior();
      break;
    case nbNext:
      table->Next();
      break;
    case nbInsert:
      table->Insert();
      break;
    case nbDelete:
      // Declining the box returns before Delete, leaving the table as it was.
      if (ConfirmDelete && ShowMessageBox({"Confirm", "Delete record?", mtConfirmation, true}) != mrOk) {
        return;
      }
      table->Delete();
      break;
    case nbPost:
      table->Post();
      break;
    case nbCancel:
      table->Cancel();
      break;
  }
}

void TDBNavigator::UpdateButtons() {
  TDBISAMTable* table = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
  const bool active = table != nullptr && table->Active();
  const bool editing = active && (table->State() == dsEdit || table->State() == dsInsert);
  // Prior is enabled only off the first record and Next only off the last, by the table's Bof and
  // Eof flags.
  buttons_[nbPrior]->setEnabled(active && !table->Bof());
  buttons_[nbNext]->setEnabled(active && !table->Eof());
  buttons_[nbInsert]->setEnabled(active);
  // Bof and Eof together mean no visible record, the one case where Delete is disabled on an
  // active table.
  buttons_[nbDelete]->setEnabled(active && !(table->Bof() && table->Eof()));
  buttons_[nbPost]->setEnabled(editing);
  buttons_[nbCancel]->setEnabled(editing);
}

void TDBNavigator::LayOut() {
  const int n = static_cast<int>(buttons_.size());
  for (int i = 0; i < n; ++i) {
    // Edges come from integer division, so the leftover pixels are spread out and the row always
    // fills the width: width 100 over six buttons gives edges 0, 16, 33, 50, 66, 83, 100 and
    // widths 16, 17, 17, 16, 17, 17.
    const int left = width() * i / n;
    const int right = width() * (i + 1) / n;
    buttons_[i]->setGeometry(left, 0, right - left, height());
  }
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The buttons are placed by hand, so every resize places them again.
  LayOut();
}
