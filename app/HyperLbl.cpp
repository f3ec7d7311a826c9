#include "app/HyperLbl.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "platform/ui/OpenLink.h"

QColor ColorToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TColor QColorToColor(const QColor& color) {
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

THyperLabel::THyperLabel(QWidget* owner) : QLabel(owner) {
  SetHyperColour(clBlue);
  SetFontColor(clNavy);
  SetURL({});
  QFont underlined = font();
  underlined.setBold(false);
  underlined.setItalic(false);
  underlined.setStrikeOut(false);
  underlined.setUnderline(true);
  // Every attribute counts as set here: the label keeps this font even when its parent's font
  // changes later, instead of taking the attributes it did not change from the parent.
  underlined.setResolveMask(QFont::AllPropertiesResolved);
  setFont(underlined);
  SetPressedColour(clRed);
  setCursor(Qt::PointingHandCursor);
  // A link is opened with the mouse only, like a plain label it never takes the focus.
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TColor THyperLabel::FontColor() const { return QColorToColor(palette().color(QPalette::WindowText)); }

void THyperLabel::SetFontColor(TColor value) {
  if (value == FontColor()) return;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, ColorToQColor(value));
  setPalette(colours);
}

void THyperLabel::mousePressEvent(QMouseEvent* event) {
  SetFontColor(FPressedColour);
  Pressed = true;
  // Accepted, so that the label keeps the mouse until the release instead of its parent.
  event->accept();
  if (OnMouseDown) {
    const QPoint at = event->position().toPoint();
    OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
  }
}

void THyperLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  SetFontColor(MouseInside ? FHyperColour : SavedColour);
  Pressed = false;
  if (MouseInside && !FURL.empty()) OpenLink(FURL);
  if (OnMouseUp) {
    const QPoint at = event->position().toPoint();
    OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
  }
}

void THyperLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click arrives as this event alone: it is a press as well.
  if (OnDblClick) OnDblClick(this);
  mousePressEvent(event);
}

void THyperLabel::mouseMoveEvent(QMouseEvent* event) {
  // Moves reach the label only while a button pressed on it is held. Qt holds back the enter
  // and leave events until the release then, so crossing the edge is noticed here: a release
  // off the label must find the pointer outside and open nothing.
  event->accept();
  const bool inside = rect().contains(event->position().toPoint());
  if (inside && !MouseInside) MouseEntered();
  if (!inside && MouseInside) MouseLeft();
}

void THyperLabel::enterEvent(QEnterEvent* event) {
  event->accept();
  MouseEntered();
}

void THyperLabel::leaveEvent(QEvent* event) {
  event->accept();
  MouseLeft();
}

void THyperLabel::MouseEntered() {
  SavedColour = FontColor();
  SetFontColor(Pressed ? FPressedColour : FHyperColour);
  MouseInside = true;
}

void THyperLabel::MouseLeft() {
  SetFontColor(SavedColour);
  MouseInside = false;
}
