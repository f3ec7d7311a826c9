#pragma once
// A toolbar across the top of its parent: picture buttons of one size placed left to right,
// separators as gaps, and etched edges above and below.

#include <QToolButton>
#include <QWidget>

class QAction;

class TToolBar : public QWidget {
  Q_OBJECT

 public:
  TToolBar(QWidget* parent, int buttonWidth, int buttonHeight);

  // Appends a button that carries action: its picture, and its hint as the tooltip and as the
  // name a screen reader announces (the button shows no text of its own to read out).
  QToolButton* AddButton(QAction* action);
  // Appends an empty gap of the given width.
  QToolButton* AddSeparator(int width);

 protected:
  // Keeps the toolbar as wide as its parent.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* Place(QToolButton* button, int width);

  int buttonWidth_;
  int buttonHeight_;
  int nextLeft_ = 0;
};
