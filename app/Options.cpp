/*
 * Builds the Options dialog, a fixed-size form whose Sites tab edits the site table through
 * data-aware controls that all share one data source. The table and the data source hang from a
 * component root rather than from a widget. The constructor binds every control to that source,
 * and the destructor releases the root before the widgets are deleted. The dialog closes only with
 * OK or the close box; plain Escape is swallowed.
 */
#include "app/Options.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "platform/base/Component.h"
#include "platform/table/DBISAMTable.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/MessageBox.h"

TdlgOptions* dlgOptions = nullptr;

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// A label that keeps its top-left corner. Never resized, it fits its size to its caption when
// the dialog is first shown: the dialog is created at start-up, long before anybody opens it.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = Named(new QLabel(caption, parent), name);
  label->move(left, top);
  return label;
}

}  // namespace

TdlgOptions::TdlgOptions(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      components_(std::make_unique<TComponent>(nullptr)) {
  setObjectName("dlgOptions");
  setWindowTitle("Tarvis Options");
  setFixedSize(360, 223);

  dbSites = new TDBISAMTable(components_.get());
  dbSites->SetName("dbSites");
  // Only the file name is set here. Start-up sets the folder and opens the table once every form
  // exists.
  dbSites->SetTableName("Sites.DAT");
  datSites = new TDataSource(components_.get());
  datSites->SetName("datSites");
  datSites->SetDataSet(dbSites);

  Panel1 = Named(new QFrame(this), "Panel1");
  Panel1->setGeometry(0, 0, 360, 189);
  PageControl1 = Named(new QTabWidget(Panel1), "PageControl1");
  PageControl1->setGeometry(5, 5, 350, 179);
  // Created without a parent: addTab hands the page to the tab widget, which then owns it.
  TabSheet1 = Named(new QWidget, "TabSheet1");
  PageControl1->addTab(TabSheet1, "Sites");

  Label1 = NewLabel(TabSheet1, "Label1", "Site Name", 8, 24);
  Label2 = NewLabel(TabSheet1, "Label2", "File URL", 8, 56);
  Label3 = NewLabel(TabSheet1, "Label3", "Active", 8, 88);

  dbNav = Named(new TDBNavigator(TabSheet1), "dbNav");
  dbNav->setGeometry(112, 120, 120, 20);
  dbNav->SetDataSource(datSites);

  DBEdit1 = Named(new TDBEdit(TabSheet1), "DBEdit1");
  DBEdit1->setGeometry(72, 24, 121, 21);
  DBEdit1->SetDataSource(datSites);
  DBEdit1->SetDataField("Name");

  DBEdit2 = Named(new TDBEdit(TabSheet1), "DBEdit2");
  DBEdit2->setGeometry(72, 56, 209, 21);
  DBEdit2->SetDataSource(datSites);
  DBEdit2->SetDataField("URL");

  DBCheckBox1 = Named(new TDBCheckBox(TabSheet1), "DBCheckBox1");
  DBCheckBox1->setGeometry(72, 88, 97, 17);
  DBCheckBox1->SetDataSource(datSites);
  DBCheckBox1->SetDataField("Active");
  // The Active field is read and written as these two strings, and the box shows checked only for
  // the first.
  DBCheckBox1->ValueChecked = "True";
  DBCheckBox1->ValueUnchecked = "False";

  Panel2 = Named(new QFrame(this), "Panel2");
  Panel2->setGeometry(0, 189, 360, 34);
  OKBtn = Named(new QPushButton("OK", Panel2), "OKBtn");
  OKBtn->setGeometry(267, 2, 75, 25);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

  // Keyboard focus runs from the tab bar through name, URL and Active to OK.
  setTabOrder(PageControl1, DBEdit1);
  setTabOrder(DBEdit1, DBEdit2);
  setTabOrder(DBEdit2, DBCheckBox1);
  setTabOrder(DBCheckBox1, OKBtn);
}

TdlgOptions::~TdlgOptions() {
  // The controls forget the data source and the table before the widgets go.
  components_.reset();
}

// exec blocks in a nested event loop and answers the value passed to done.
int TdlgOptions::ShowModal() { return exec(); }

void TdlgOptions::reject() { done(mrCancel); }

void TdlgOptions::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape is eaten; with a modifier held, the key still reaches QDialog's own
  // handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
