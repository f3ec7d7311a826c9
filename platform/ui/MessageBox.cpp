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
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      return QMessageBox::Information;
    case mtConfirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

int ShowMessageBox(const TMessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(IconOf(request.DlgType));
  box.setWindowTitle(QString::fromStdString(request.Caption));
  // The text may come from a server, a feed or the site table. Read as markup it could pull any
  // file into the box (a picture naming /dev/zero reads until memory runs out), so it is plain
  // text, set as such before the text arrives.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(request.Text));
  box.setStandardButtons(request.WithCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(request.WithCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  const int answer = box.exec();
  return answer == QMessageBox::Ok ? mrOk : mrCancel;
}

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }
