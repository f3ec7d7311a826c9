/*
 * Keeps a control's right and bottom gaps to its parent fixed by filtering the parent's resize
 * events; the left and top edges stay where they were.
 */
#include "platform/ui/Anchors.h"

#include <QEvent>
#include <QWidget>

namespace {

class AnchorKeeper : public QObject {
 public:
  // The keeper is a child of the control, so it is freed along with it.
  explicit AnchorKeeper(QWidget* control) : QObject(control), control_(control) {
    const QWidget* parent = control->parentWidget();
    // QRect::right() is the last pixel column inside the control: a parent 100 wide with the
    // control ending at 89 gives 11, and at width 120 the right edge becomes 109.
    right_ = parent->width() - control->geometry().right();
    bottom_ = parent->height() - control->geometry().bottom();
    control->parentWidget()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_->parentWidget() && event->type() == QEvent::Resize) {
      const QWidget* parent = control_->parentWidget();
      QRect r = control_->geometry();
      r.setRight(parent->width() - right_);
      r.setBottom(parent->height() - bottom_);
      control_->setGeometry(r);
    }
    // Returning false lets the parent handle its resize as usual.
    return false;
  }

 private:
  QWidget* control_;
  int right_ = 0;
  int bottom_ = 0;
};

}  // namespace

void AnchorToAllSides(QWidget* control) {
  if (control->parentWidget() != nullptr) new AnchorKeeper(control);
}
