#pragma once
// The Options dialog: edits the site table through data-aware controls. It is created once at
// start-up with its table closed and shown modally whenever the user asks for it.

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TComponent;
class TDBCheckBox;
class TDBEdit;
class TDBISAMTable;
class TDBNavigator;
class TDataSource;

class TdlgOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgOptions(QWidget* owner);
  ~TdlgOptions() override;

  QFrame* Panel1;
  QFrame* Panel2;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QPushButton* OKBtn;
  TDBISAMTable* dbSites;
  TDataSource* datSites;
  TDBNavigator* dbNav;
  TDBEdit* DBEdit1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  TDBEdit* DBEdit2;
  TDBCheckBox* DBCheckBox1;

  // Shows the dialog modally and answers its modal result: mrOk from the OK button, mrCancel
  // from the close box.
  int ShowModal();

 public slots:
  void reject() override;

 protected:
  // Escape does not close the dialog: it has no Cancel button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Owns the table and the data source, which are not widgets.
  std::unique_ptr<TComponent> components_;
};

// The one Options dialog of the program, created by start-up and reused for every showing.
extern TdlgOptions* dlgOptions;
