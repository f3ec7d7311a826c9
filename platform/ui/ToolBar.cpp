/*
 * Lays out a strip as wide as its parent. The constructor sizes it to the button height plus two
 * edges and watches the parent's resizes. AddButton and AddSeparator both go through Place, which
 * sets each widget at nextLeft_ and then moves nextLeft_ on by that widget's width. paintEvent
 * draws etched lines into the margins left above and below the buttons.
 */
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr int kEdge = 2;  // one etched line of two pixels above and one below the buttons
}

TToolBar::TToolBar(QWidget* parent, int buttonWidth, int buttonHeight)
    : QWidget(parent), buttonWidth_(buttonWidth), buttonHeight_(buttonHeight) {
  // The height is buttonHeight plus 2*kEdge. For 24-pixel buttons that gives 28 pixels, with the
  // buttons starting at y=2.
  setGeometry(0, 0, parent != nullptr ? parent->width() : 0, buttonHeight + 2 * kEdge);
  if (parent != nullptr) parent->installEventFilter(this);
}

bool TToolBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    resize(parentWidget()->width(), height());
  }
  // Returning false lets the parent handle its own resize as usual; the filter only follows it.
  return false;
}

QToolButton* TToolBar::AddButton(QAction* action) {
  auto* button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setAccessibleName(action->toolTip());
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return Place(button, buttonWidth_);
}

QToolButton* TToolBar::AddSeparator(int width) {
  auto* gap = new QToolButton(this);
  gap->setEnabled(false);
  gap->setAutoRaise(true);
  gap->setFocusPolicy(Qt::NoFocus);
  return Place(gap, width);
}

QToolButton* TToolBar::Place(QToolButton* button, int width) {
  // Buttons never wrap: with 23-pixel buttons the third starts at x=46, whatever the toolbar's
  // width.
  button->setGeometry(nextLeft_, kEdge, width, buttonHeight_);
  nextLeft_ += width;
  return button;
}

void TToolBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const int w = width();
  const int h = height();
  // Dark lines go at rows 0 and h-2 and light lines at rows 1 and h-1, so each edge is a dark line
  // over a light one.
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(0, 0, w - 1, 0);
  p.drawLine(0, h - 2, w - 1, h - 2);
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(0, 1, w - 1, 1);
  p.drawLine(0, h - 1, w - 1, h - 1);
}

void TToolBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}
