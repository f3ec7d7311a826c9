#include "app/ProgramBody.h"

#include <QIcon>

#include "app/About.h"
#include "app/Main.h"
#include "app/Options.h"
#include "platform/base/Paths.h"
#include "platform/table/DBISAMTable.h"
#include "platform/ui/Application.h"

int RunProgram() {
  TApplication application;
  try {
    application.Initialize();
    application.SetTitle("Tarvis");
    application.SetIcon(QIcon(":/tarvis.png"));
    frmMain = application.CreateForm<TfrmMain>();
    dlgOptions = application.CreateForm<TdlgOptions>();
    dlgAbout = application.CreateForm<TdlgAbout>();
    dlgOptions->dbSites->SetDatabaseName(ExecutableFolder());
    dlgOptions->dbSites->Open();
  } catch (...) {
    // Nothing of the program is shown yet; the user learns why it ends, and it ends.
    ShowLastResortBox(std::current_exception());
    frmMain = nullptr;
    dlgOptions = nullptr;
    dlgAbout = nullptr;
    return 1;
  }
  application.Run();
  // A change the Options dialog could not post (another program held the table, say) is still
  // in editing: it is posted now rather than lost, and a refusal is shown before the end.
  Guarded([] { dlgOptions->dbSites->CheckBrowseMode(); });
  frmMain = nullptr;
  dlgOptions = nullptr;
  dlgAbout = nullptr;
  return 0;
}

int ProgramBody(int argc, char** argv) {
  TQtApplication qtApplication(argc, argv);
  return RunProgram();
}
