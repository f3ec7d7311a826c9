#include "app/HyperLbl.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "platform/ui/OpenLink.h"

QColor ColorToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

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
  setFont(underlined);
  SetPressedColour(clRed);
  setCursor(Qt::PointingHandCursor);
  // A link is opened with the mouse only, like a plain label it never takes the focus.
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TColor THyperLabel::FontColor() const {
  return QColorToColor(palette().color(QPalette::WindowText));
}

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
  const QPoint at = event->position().toPoint();
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(at) && OnClick) OnClick(this);
  SetFontColor(MouseInside ? FHyperColour : SavedColour);
  Pressed = false;
  if (MouseInside && !FURL.empty()) OpenLink(FURL);
  if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
}

void THyperLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (OnDblClick) OnDblClick(this);
}

void THyperLabel::enterEvent(QEnterEvent* event) {
  SavedColour = FontColor();
  SetFontColor(Pressed ? FPressedColour : FHyperColour);
  MouseInside = true;
  event->accept();
}

void THyperLabel::leaveEvent(QEvent* event) {
  SetFontColor(SavedColour);
  MouseInside = false;
  event->accept();
}
