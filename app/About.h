#pragma once
// The About box: the program's name, version and maker, with links to the author's mail
// address and the maker's web site. One object is created at start-up and shown modally
// whenever the user asks for it.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class THyperLabel;

class TdlgAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgAbout(QWidget* owner);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;
  QLabel* Label1;
  THyperLabel* HyperLabel1;
  THyperLabel* HyperLabel2;
  QLabel* Image1;

  void setVisible(bool visible) override;

 public slots:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Fits the labels to their captions and puts in the pictures. The dialog is created at
  // start-up and mostly shown much later or never, so this waits until it is first shown:
  // fitting the labels loads the dialog's own fonts, which nothing else in the program uses.
  void CompleteLayout();

  bool laidOut_ = false;
};

// The one About box of the program, created by start-up and reused for every showing.
extern TdlgAbout* dlgAbout;
