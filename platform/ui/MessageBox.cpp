#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

int ShowMessageBox(const TMessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
  QMessageBox box(IconOf(request.DlgType), QString::fromStdString(request.Caption),
                  QString::fromStdString(request.Text),
                  request.WithCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(request.WithCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  const int answer = box.exec();
  return answer == QMessageBox::Ok ? mrOk : mrCancel;
}

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }
