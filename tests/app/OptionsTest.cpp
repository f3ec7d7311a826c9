/*
 * Tests the Options dialog on a site table built in a temporary folder, together with the main
 * window whose source list the dialog reloads whenever it closes. SetUp builds both forms, points
 * the globals at them and counts the start-up boxes, so later checks count only boxes raised after
 * that point. OpenTable writes the table and opens dbSites on it before Configure triggers
 * actConfig. Configure's step runs inside the dialog's modal loop; after the dialog closes, Loaded
 * reads the reloaded sources and Stored queries the table file directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/Main.h"
#include "app/Options.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/table/DBISAMTable.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBNavigator.h"
#include "testkit/SitesFile.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Six rows: active, inactive, Active unknown, Update unknown, name and URL unknown, and a
// duplicate of the first. The IDs run from 1 to 6, so Alpha is ID 1.
constexpr const char* kSites =
    "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES "
    "('Alpha', 'http://alpha/', 30, 1), "
    "('Off', 'http://off/', 30, 0), "
    "('Unknown', 'http://unknown/', 30, NULL), "
    "('Often', 'http://often/', NULL, 1), "
    "(NULL, NULL, 15, 1), "
    "('Alpha', 'http://alpha/', 30, 1);";

// The main window and the Options dialog with its table open on a temporary site table.
class OptionsTest : public QtFixture {
 protected:
  void SetUp() override {
    application.SetTitle("Tarvis");
    form = std::make_unique<TfrmMain>(nullptr);
    frmMain = form.get();
    dialog = std::make_unique<TdlgOptions>(nullptr);
    dlgOptions = dialog.get();
    // Taken after the forms are built, so it includes the window's start-up box.
    startUpBoxes = boxes.boxes.size();
  }
  // Clears the globals first, then destroys the dialog before the window.
  void TearDown() override {
    frmMain = nullptr;
    dlgOptions = nullptr;
    dialog.reset();
    form.reset();
  }

  // Without a schema the standard table is made; a schema of its own lets a test build a table
  // missing a column.
  void OpenTable(const std::string& statements = kSites, const char* schema = nullptr) {
    if (schema == nullptr) {
      MakeSitesTable(folder, statements);
    } else {
      TestConnection c(folder.File("Sites.DAT"));
      c.Exec(schema);
      c.Exec(statements);
    }
    // The database name is the folder; the table name Sites.DAT comes from the dialog's layout.
    dialog->dbSites->SetDatabaseName(folder.Path());
    dialog->dbSites->Open();
  }

  // Runs the Options action; while the dialog is up, does step and then closes the dialog with
  // its OK button or its close box.
  void Configure(const std::function<void()>& step, bool okButton = true) {
    // step and okButton are captured by value because the lambda runs later, inside the loop
    // started by the trigger below.
    WhenLoopRuns(dialog.get(), [this, step, okButton] {
      visibleWhileRunning = dialog->isVisible() && dialog->isModal();
      step();
      if (okButton)
        dialog->OKBtn->click();
      else
        dialog->reject();
    });
    form->actConfig->trigger();
  }

  // Formats each source as "site|url|frequency".
  std::vector<std::string> Loaded() const {
    std::vector<std::string> result;
    TRSSSourceCollection* list = form->rssSources->RSSSourceList();
    for (int i = 0; i < list->Count(); ++i) {
      const TRSSSourceItem* item = list->GetItem(i);
      result.push_back(item->Site() + "|" + item->URL() + "|" + std::to_string(item->UpdateFrequency()));
    }
    return result;
  }

  // Opens a fresh connection for each query, so it reads what has been written to the file.
  std::string Stored(const std::string& sql) { return TestConnection(folder.File("Sites.DAT")).Query(sql); }

  // Declared first so it is destroyed last, after the dialog whose table lives in it.
  TempFolder folder;
  MessageBoxRecorder boxes;
  TApplication application;
  std::unique_ptr<TfrmMain> form;
  std::unique_ptr<TdlgOptions> dialog;
  size_t startUpBoxes = 0;
  bool visibleWhileRunning = false;
};

TEST_F(OptionsTest, TheDialogIsLaidOutWithItsComponentsUnderTheirNames) {
  EXPECT_EQ(dialog->windowTitle(), "Tarvis Options");
  EXPECT_EQ(dialog->size(), QSize(360, 223));
  EXPECT_EQ(dialog->PageControl1->geometry(), QRect(5, 5, 350, 179));
  EXPECT_EQ(dialog->PageControl1->count(), 1);
  EXPECT_EQ(dialog->PageControl1->tabText(0), "Sites");
  EXPECT_EQ(dialog->Panel2->geometry(), QRect(0, 189, 360, 34));
  EXPECT_EQ(dialog->OKBtn->geometry(), QRect(267, 2, 75, 25));
  EXPECT_EQ(dialog->OKBtn->text(), "OK");
  EXPECT_TRUE(dialog->OKBtn->isDefault());
  EXPECT_EQ(dialog->dbNav->geometry(), QRect(112, 120, 120, 20));
  EXPECT_EQ(dialog->DBEdit1->geometry(), QRect(72, 24, 121, 21));
  EXPECT_EQ(dialog->DBEdit2->geometry(), QRect(72, 56, 209, 21));
  EXPECT_EQ(dialog->DBCheckBox1->geometry(), QRect(72, 88, 97, 17));
  EXPECT_EQ(dialog->DBCheckBox1->text(), "");
  EXPECT_EQ(dialog->Label1->text(), "Site Name");
  EXPECT_EQ(dialog->Label2->text(), "File URL");
  EXPECT_EQ(dialog->Label3->text(), "Active");
  EXPECT_EQ(dialog->Label1->pos(), QPoint(8, 24));
  EXPECT_EQ(dialog->dbSites->Name(), "dbSites");
  EXPECT_EQ(dialog->dbSites->TableName(), "Sites.DAT");
  EXPECT_FALSE(dialog->dbSites->Active());
  EXPECT_TRUE(dialog->datSites->AutoEdit());
  EXPECT_EQ(dialog->DBEdit1->DataField(), "Name");
  EXPECT_EQ(dialog->DBEdit2->DataField(), "URL");
  EXPECT_EQ(dialog->DBCheckBox1->DataField(), "Active");
}

TEST_F(OptionsTest, TheLabelsFitTheirCaptionsWhenTheDialogIsShown) {
  OpenTable();
  Configure([this] {
    for (QLabel* label : {dialog->Label1, dialog->Label2, dialog->Label3}) {
      SCOPED_TRACE(label->text().toStdString());
      // Each label is resized to fit its caption once the dialog is shown.
      EXPECT_EQ(label->size(), label->sizeHint());
    }
    // Label3 stays level with the checkbox at y=88.
    EXPECT_EQ(dialog->Label3->pos(), QPoint(8, 88));
  });
}

TEST_F(OptionsTest, ClosingTheDialogEitherWayLoadsTheActiveSitesAgain) {
  // Only the four active rows load: the unknown Update becomes 0, the unknown name and URL become
  // empty strings, and the duplicate is kept.
  const std::vector<std::string> expected = {"Alpha|http://alpha/|30", "Often|http://often/|0", "||15",
                                             "Alpha|http://alpha/|30"};
  OpenTable();
  for (bool okButton : {true, false}) {
    SCOPED_TRACE(okButton ? "OK button" : "close box");
    form->rssSources->RSSSourceList()->Clear();
    Configure(
        [this] {
          dialog->dbNav->Button(nbNext)->click();
          // No Cancel button: Escape leaves the dialog open.
          QTest::keyClick(dialog.get(), Qt::Key_Escape);
          EXPECT_TRUE(dialog->isVisible());
        },
        okButton);
    EXPECT_TRUE(visibleWhileRunning);
    EXPECT_EQ(Loaded(), expected);
    // After the reload the table is unfiltered again, shows all six rows and is back on the first
    // record, even though the step moved to the second.
    EXPECT_FALSE(dialog->dbSites->Filtered());
    EXPECT_EQ(dialog->dbSites->RecordCount(), 6);
    EXPECT_EQ(dialog->DBEdit1->text(), "Alpha");
  }
  // Neither way of closing raised a box.
  EXPECT_EQ(boxes.boxes.size(), startUpBoxes);
}

TEST_F(OptionsTest, TickingAnInactiveSiteLoadsIt) {
  OpenTable();
  Configure([this] {
    dialog->dbNav->Button(nbNext)->click();
    ASSERT_EQ(dialog->DBEdit1->text(), "Off");
    dialog->DBCheckBox1->click();
    dialog->dbNav->Button(nbNext)->click();
    // The row whose Active is unknown shows as partly checked, and one click turns it on.
    ASSERT_EQ(dialog->DBCheckBox1->checkState(), Qt::PartiallyChecked);
    dialog->DBCheckBox1->click();
  });
  // With Off and Unknown both turned on, all six rows load.
  EXPECT_EQ(Loaded().size(), 6u);
  EXPECT_EQ(Loaded()[1], "Off|http://off/|30");
  EXPECT_EQ(Loaded()[2], "Unknown|http://unknown/|30");
}

TEST_F(OptionsTest, ANameTypedAndNotPostedIsSavedWhenTheDialogCloses) {
  OpenTable();
  Configure(
      [this] {
        dialog->DBEdit1->setFocus();
        dialog->DBEdit1->selectAll();
        // The name is typed but never posted before the close box ends the dialog.
        QTest::keyClicks(dialog->DBEdit1, "Renamed");
      },
      false);
  // ID 1 is Alpha's row.
  EXPECT_EQ(Stored("SELECT Name FROM Sites WHERE ID = 1"), "Renamed");
  EXPECT_EQ(Loaded()[0], "Renamed|http://alpha/|30");
}

TEST_F(OptionsTest, ARecordInsertedAndLeftUnchangedIsDropped) {
  OpenTable();
  // A blank inserted record is not stored: the count stays at six.
  Configure([this] { dialog->dbNav->Button(nbInsert)->click(); });
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM Sites"), "6");
  EXPECT_EQ(dialog->dbSites->RecordCount(), 6);
}

TEST_F(OptionsTest, ASiteAddedInTheDialogWithItsBoxNeverClickedIsNotLoaded) {
  OpenTable();
  Configure([this] {
    dialog->dbNav->Button(nbInsert)->click();
    dialog->DBEdit1->setFocus();
    QTest::keyClicks(dialog->DBEdit1, "New");
    dialog->dbNav->Button(nbPost)->click();
  });
  // A new record whose box is never clicked keeps Active and Update unknown, so it is not loaded.
  EXPECT_EQ(Stored("SELECT Active IS NULL FROM Sites WHERE Name = 'New'"), "1");
  EXPECT_EQ(Stored("SELECT \"Update\" IS NULL FROM Sites WHERE Name = 'New'"), "1");
  EXPECT_EQ(Loaded().size(), 4u);
}

TEST_F(OptionsTest, DeletingASiteAnotherProgramRemovedDeletesNoOtherSite) {
  OpenTable();
  // Row 1 is removed by another connection after the dialog's table was opened; the dialog still
  // shows Alpha.
  TestConnection(folder.File("Sites.DAT")).Exec("DELETE FROM Sites WHERE ID = 1;");
  Configure([this] {
    ASSERT_EQ(dialog->DBEdit1->text(), "Alpha");
    dialog->dbNav->Button(nbDelete)->click();
  });
  // The failed delete removes no other row.
  EXPECT_EQ(Stored("SELECT group_concat(ID) FROM Sites"), "2,3,4,5,6");
  // The confirmation question, then the engine's error.
  ASSERT_EQ(boxes.boxes.size(), startUpBoxes + 2);
  EXPECT_EQ(boxes.boxes[startUpBoxes].Text, "Delete record?");
  EXPECT_EQ(
      boxes.boxes.back().Text,
      "DBISAM Engine Error # 11014 The record to delete in table 'Sites.DAT' was deleted by another program");
}

TEST_F(OptionsTest, TheReloadLeavesTheTreeAndTheNewsAsTheyAre) {
  OpenTable();
  // Adds a node under the root that the reload must leave in place.
  form->tvList->AddChild(RootNode, "kept");
  Configure([] {});
  EXPECT_EQ(form->tvList->Count(), 2);
  EXPECT_EQ(form->News()->Count(), 0);
}

TEST_F(OptionsTest, AFailedReloadIsReportedAndLeavesTheTableFiltered) {
  // A table without the Update column, with one active row and one inactive row.
  OpenTable("INSERT INTO Sites (Name, URL, Active) VALUES ('Alpha', 'http://alpha/', 1), ('Off', 'x', 0);",
            "CREATE TABLE Sites (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(10), "
            "URL VARCHAR(250), Active BOOLEAN);");
  Configure([] {});
  ASSERT_EQ(boxes.boxes.size(), startUpBoxes + 1);
  EXPECT_EQ(boxes.boxes.back().Caption, "Tarvis");
  // The reload fails on the missing column and reports it once.
  EXPECT_EQ(boxes.boxes.back().Text, "dbSites: Field 'Update' not found");
  EXPECT_TRUE(dialog->dbSites->Filtered());
  // The table stays filtered, showing only the one active row.
  EXPECT_EQ(dialog->dbSites->RecordCount(), 1);
}

}  // namespace
