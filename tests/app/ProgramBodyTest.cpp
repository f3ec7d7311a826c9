#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/About.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/ProgramBody.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Paths.h"
#include "platform/table/DBISAMTable.h"
#include "platform/ui/DBEdit.h"
#include "testkit/SitesFile.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Ends a message loop that is still running after a few seconds, so that a test fails rather
// than hangs when nothing else ends it.
struct StuckLoopWatchdog {
  StuckLoopWatchdog() {
    QTimer::singleShot(5000, &timer, [this] {
      fired = true;
      QCoreApplication::exit(99);
    });
  }
  QObject timer;
  bool fired = false;
};

// Start-up reads the table next to the running program, so these tests put one there (this
// program has a folder of its own) and take it away again.
class ProgramBodyTest : public QtFixture {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(ExecutableFolder() + "Sites.DAT", ignored);
    std::filesystem::current_path(startFolder, ignored);
  }

  void PutTableNextToProgram(const std::string& statements) {
    TestConnection c(ExecutableFolder() + "Sites.DAT");
    c.Exec(kSitesSchema);
    c.Exec(statements);
  }

  const std::filesystem::path startFolder = std::filesystem::current_path();
};

TEST_F(ProgramBodyTest, ANormalStartShowsTheMainWindowWithTheSitesNextToTheProgram) {
  PutTableNextToProgram(
      "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES ('Here', 'http://here/', 5, 1);");
  // A working folder with a table of its own plays no part.
  TempFolder elsewhere;
  MakeSitesTable(elsewhere, "INSERT INTO Sites (Name, URL, Active) VALUES ('There', 'http://there/', 1);");
  std::filesystem::current_path(elsewhere.Path());

  MessageBoxRecorder boxes;
  std::vector<std::string> loaded;
  bool mainShown = false, dialogsHidden = false, tableOpen = false, onlyRoot = false;
  std::string folder;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(frmMain, nullptr);
    ASSERT_NE(dlgOptions, nullptr);
    ASSERT_NE(dlgAbout, nullptr);
    mainShown = frmMain->isVisible();
    dialogsHidden = !dlgOptions->isVisible() && !dlgAbout->isVisible();
    tableOpen = dlgOptions->dbSites->Active() && !dlgOptions->dbSites->Filtered();
    folder = dlgOptions->dbSites->DatabaseName();
    onlyRoot = frmMain->tvList->Count() == 1;
    TRSSSourceCollection* list = frmMain->rssSources->RSSSourceList();
    for (int i = 0; i < list->Count(); ++i) loaded.push_back(list->GetItem(i)->Site());
    frmMain->actExit->trigger();
  });
  StuckLoopWatchdog watchdog;
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_FALSE(watchdog.fired) << "Exit did not end the message loop";
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(mainShown);
  EXPECT_TRUE(dialogsHidden);
  EXPECT_TRUE(tableOpen);
  EXPECT_TRUE(onlyRoot);
  EXPECT_EQ(folder, ExecutableFolder());
  EXPECT_EQ(loaded, std::vector<std::string>{"Here"});
  EXPECT_EQ(frmMain, nullptr);
}

TEST_F(ProgramBodyTest, AChangeLeftInEditingIsPostedWhenTheProgramEndsOrItsFailureShown) {
  // The Options dialog cannot post a change while another program locks the table, and leaves
  // the record in editing; then the user ends the program, with the lock gone or still held.
  for (const bool byExit : {true, false}) {
    for (const bool lockKept : {false, true}) {
      SCOPED_TRACE(std::string(byExit ? "Exit" : "closing the window") +
                   (lockKept ? ", locked" : ", unlocked"));
      std::filesystem::remove(ExecutableFolder() + "Sites.DAT");
      PutTableNextToProgram("INSERT INTO Sites (Name, URL, Active) VALUES ('Old', 'http://old/', 1);");
      TestConnection other(ExecutableFolder() + "Sites.DAT");
      // Each box with whether the main window was still open; the program has not ended while
      // its forms exist.
      std::vector<std::string> boxes;
      SetMessageBoxHook([&](const TMessageBoxRequest& request) {
        const bool ended = frmMain == nullptr || dlgOptions == nullptr;
        boxes.push_back(std::string(ended                  ? "ended "
                                    : frmMain->isVisible() ? "open "
                                                           : "closed ") +
                        request.Caption + ": " + request.Text);
        return static_cast<int>(mrOk);
      });
      QTimer::singleShot(0, [&] {
        other.Exec("BEGIN EXCLUSIVE;");
        WhenLoopRuns(dlgOptions, [] {
          dlgOptions->DBEdit1->setFocus();
          dlgOptions->DBEdit1->selectAll();
          QTest::keyClicks(dlgOptions->DBEdit1, "New");
          dlgOptions->OKBtn->click();
        });
        frmMain->actConfig->trigger();
        if (!lockKept) other.Exec("COMMIT;");
        if (byExit)
          frmMain->actExit->trigger();
        else
          frmMain->close();
      });
      StuckLoopWatchdog watchdog;
      EXPECT_EQ(RunProgram(), 0);
      SetMessageBoxHook({});
      EXPECT_FALSE(watchdog.fired);
      if (lockKept) other.Exec("COMMIT;");
      const std::string locked =
          "Tarvis: DBISAM Engine Error # 11012 Table 'Sites.DAT' is locked by another program";
      std::vector<std::string> expected = {"open " + locked};
      if (lockKept) expected.push_back("closed " + locked);
      EXPECT_EQ(boxes, expected);
      EXPECT_EQ(other.Query("SELECT Name FROM Sites"), lockKept ? "Old" : "New");
    }
  }
}

TEST_F(ProgramBodyTest, WithoutASiteTableTwoBoxesTellWhyAndTheProgramEndsWithCodeOne) {
  MessageBoxRecorder boxes;
  bool mainEverShown = false;
  SetMessageBoxHook([&](const TMessageBoxRequest& request) {
    boxes.boxes.push_back(request);
    if (frmMain != nullptr && frmMain->isVisible()) mainEverShown = true;
    return static_cast<int>(mrOk);
  });
  EXPECT_EQ(RunProgram(), 1);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Tarvis");
  EXPECT_EQ(boxes.boxes[0].Text,
            "DBISAM Engine Error # 11010 Invalid path or file name for table 'Sites.DAT'");
  EXPECT_EQ(boxes.boxes[1].Caption, "Application Error");
  EXPECT_EQ(boxes.boxes[1].DlgType, mtError);
  const std::string& text = boxes.boxes[1].Text;
  EXPECT_EQ(text.rfind("Exception EDBISAMEngineError in module program_body_test at ", 0), 0u) << text;
  EXPECT_NE(text.find(".\nDBISAM Engine Error # 11010 Invalid path or file name for table 'Sites.DAT'."),
            std::string::npos)
      << text;
  EXPECT_FALSE(mainEverShown);
  EXPECT_EQ(frmMain, nullptr);
  EXPECT_EQ(dlgOptions, nullptr);
}

}  // namespace
