#pragma once
// A text label that looks and acts like a link on a web page: underlined, coloured while the
// pointer is over it or a button is held on it, and opening its target when a button is
// released over it.

#include <QLabel>
#include <cstdint>
#include <functional>
#include <string>

// A colour as the forms store it: red in the low byte, then green, then blue (0x00BBGGRR).
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

class THyperLabel : public QLabel {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  using TMouseEvent =
      std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

  explicit THyperLabel(QWidget* owner);

  TColor HyperColour() const { return FHyperColour; }
  void SetHyperColour(TColor value) { FHyperColour = value; }
  TColor PressedColour() const { return FPressedColour; }
  void SetPressedColour(TColor value) { FPressedColour = value; }
  const std::string& URL() const { return FURL; }
  void SetURL(std::string value) { FURL = std::move(value); }

  // The colour the caption is drawn in. Setting the colour it already has does not repaint.
  TColor FontColor() const;
  void SetFontColor(TColor value);

  // The label's own mouse events, raised as a plain label raises them.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnDblClick;

  TColor SavedColour = clBlack;
  bool Pressed = false;
  bool MouseInside = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void MouseEntered();
  void MouseLeft();

  TColor FHyperColour = 0;
  TColor FPressedColour = 0;
  std::string FURL;
};
