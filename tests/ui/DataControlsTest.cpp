/*
 * Tests the data-aware edit, check box and navigator controls that are bound through one
 * TDataSource to a TDBISAMTable over a temporary Sites table with three rows. The fixture wires
 * every control to the source and opens the table. It then shows the form as the active window, so
 * that setFocus and QTest key clicks behave as they would for a user. Tests drive the widgets and
 * then read what reached the file with Stored, which uses a separate connection. The tests cover
 * field-size limits, when typed text enters the field, three-state check boxes, navigator
 * enabling, the delete confirmation, and controls surviving the loss of their table and source.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "platform/table/DBISAMTable.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSource.h"
#include "testkit/SitesFile.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// A form with the site table's name edit, active box and navigator over a temporary table.
class DataControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    QtApp();
    // Active is true, false and NULL in the three rows; the check-box test walks records 1 to 3
    // against exactly these values.
    MakeSitesTable(folder,
                   "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES "
                   "('First', 'http://a/', 5, 1), ('Second', 'http://b/', 5, 0), "
                   "('Third', 'http://c/', 5, NULL);");
    table = new TDBISAMTable(&owner);
    table->SetName("dbSites");
    table->SetDatabaseName(folder.Path());
    table->SetTableName("Sites.DAT");
    source = new TDataSource(&owner);
    source->SetDataSet(table);
    form = std::make_unique<QWidget>();
    name = new TDBEdit(form.get());
    name->SetDataSource(source);
    name->SetDataField("Name");
    other = new TDBEdit(form.get());
    other->move(0, 30);
    other->SetDataSource(source);
    other->SetDataField("URL");
    active = new TDBCheckBox(form.get());
    active->move(0, 60);
    active->SetDataSource(source);
    active->SetDataField("Active");
    nav = new TDBNavigator(form.get());
    nav->setGeometry(0, 90, 120, 20);
    nav->SetDataSource(source);
    table->Open();
    form->show();
    // Focus set on a widget takes effect only in the active window, and the tests depend on focus
    // really leaving the name edit.
    QApplication::setActiveWindow(form.get());
  }

  // The form and its controls are destroyed before the table is closed; the last test leaves a
  // fresh table behind so that Close here still has an object to call.
  void TearDown() override {
    form.reset();
    table->Close();
  }

  // Uses its own connection to the Sites.DAT file, so it sees only what the table has written, not
  // pending edits.
  std::string Stored(const std::string& sql) { return TestConnection(folder.File("Sites.DAT")).Query(sql); }

  TempFolder folder;
  TComponent owner{nullptr};
  TDBISAMTable* table = nullptr;
  TDataSource* source = nullptr;
  std::unique_ptr<QWidget> form;
  TDBEdit* name = nullptr;
  TDBEdit* other = nullptr;
  TDBCheckBox* active = nullptr;
  TDBNavigator* nav = nullptr;
};

TEST_F(DataControlsTest, AnEditShowsItsFieldAndTakesNoMoreCharactersThanTheFieldHolds) {
  EXPECT_EQ(name->text(), "First");
  // 10 and 250 are the sizes of the Name and URL fields; typing 14 letters over the selected text
  // stops at the tenth.
  EXPECT_EQ(name->maxLength(), 10);
  EXPECT_EQ(other->maxLength(), 250);
  table->Next();
  EXPECT_EQ(name->text(), "Second");
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, "ABCDEFGHIJKLMN");
  EXPECT_EQ(name->text(), "ABCDEFGHIJ");
}

// One key puts the table into dsEdit, but the field keeps its old value until focus moves to
// another control; only Post then writes the new value to the file.
TEST_F(DataControlsTest, TypingStartsAnEditAndTheTextReachesTheFieldWhenTheFocusLeaves) {
  name->setFocus();
  name->end(false);
  QTest::keyClicks(name, "X");
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_EQ(name->text(), "FirstX");
  EXPECT_EQ(table->FieldByName("Name")->AsString(), "First");
  other->setFocus();
  EXPECT_EQ(table->FieldByName("Name")->AsString(), "FirstX");
  table->Post();
  EXPECT_EQ(Stored("SELECT Name FROM Sites WHERE ID = 1"), "FirstX");
}

TEST_F(DataControlsTest, APendingTextIsHandedOverWhenTheRecordIsPostedOrCompleted) {
  name->setFocus();
  name->end(false);
  QTest::keyClicks(name, "Y");
  // The navigator takes no focus: the text is still pending when Post acts.
  nav->Button(nbPost)->click();
  EXPECT_EQ(Stored("SELECT Name FROM Sites WHERE ID = 1"), "FirstY");
  // Typing again after the post starts a new edit, and the test expects SetFiltered alone to carry
  // the pending text through to the file, with no Post call.
  QTest::keyClicks(name, "Z");
  table->SetFiltered(true);
  EXPECT_EQ(Stored("SELECT Name FROM Sites WHERE ID = 1"), "FirstYZ");
}

// A post refreshes every bound control, but the URL edit's text is unchanged, so its caret and
// scroll must survive; the caret rectangle stands for both.
TEST_F(DataControlsTest, AfterAPostAnEditWhoseTextDidNotChangeKeepsItsCaretAndScroll) {
  // A URL far wider than its edit, shown from its start with the caret a little way in.
  const std::string url = "http://a/" + std::string(200, 'u');
  table->Edit();
  table->FieldByName("URL")->SetAsString(url);
  table->Post();
  ASSERT_EQ(other->text().toStdString(), url);
  other->setCursorPosition(3);
  // Where the caret is drawn tells the scroll as well.
  auto caretRect = [this] { return other->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
  const QRect caret = caretRect();
  name->setFocus();
  name->end(false);
  QTest::keyClicks(name, "X");
  nav->Button(nbPost)->click();
  EXPECT_EQ(Stored("SELECT Name FROM Sites WHERE ID = 1"), "FirstX");
  EXPECT_EQ(other->cursorPosition(), 3);
  EXPECT_EQ(caretRect(), caret);
  // Six is just after "FirstX", where typing left the caret.
  EXPECT_EQ(name->cursorPosition(), 6);
}

// With AutoEdit off, the key is dropped: the text stays the same and the table stays in browse.
TEST_F(DataControlsTest, WithoutAutoEditTypingChangesNothing) {
  source->SetAutoEdit(false);
  name->setFocus();
  QTest::keyClicks(name, "Q");
  EXPECT_EQ(name->text(), "First");
  EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(DataControlsTest, TheCheckBoxShowsTrueFalseAndNullAndAClickNeverGreysIt) {
  struct Case {
    int record;
    Qt::CheckState shown;
    Qt::CheckState afterClick;
    const char* stored;
  };
  // Each row gives the record, the state shown, the state after one click, and the stored value
  // after Post; a NULL click gives checked, never grey.
  const Case cases[] = {
      {1, Qt::Checked, Qt::Unchecked, "0"},
      {2, Qt::Unchecked, Qt::Checked, "1"},
      {3, Qt::PartiallyChecked, Qt::Checked, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    table->First();
    for (int i = 1; i < c.record; ++i) table->Next();
    EXPECT_EQ(active->checkState(), c.shown);
    active->click();
    EXPECT_EQ(active->checkState(), c.afterClick);
    table->Post();
    EXPECT_EQ(Stored("SELECT Active FROM Sites WHERE ID = " + std::to_string(c.record)), c.stored);
  }
  // Record 1 now holds false: two clicks tick it and empty it again, never greying it.
  table->First();
  active->click();
  EXPECT_EQ(active->checkState(), Qt::Checked);
  active->click();
  EXPECT_EQ(active->checkState(), Qt::Unchecked);
}

// The buttons sit 20 pixels apart from x 0, in enum order; Prior starts disabled on the first
// record, and Post is disabled while browsing.
TEST_F(DataControlsTest, TheNavigatorHasSixButtonsInOrderEnabledAsThePositionAllows) {
  const char* names[] = {"nbPrior", "nbNext", "nbInsert", "nbDelete", "nbPost", "nbCancel"};
  for (int i = 0; i < 6; ++i) {
    QToolButton* b = nav->Button(static_cast<TNavigateBtn>(i));
    EXPECT_EQ(b->objectName(), names[i]);
    EXPECT_EQ(b->x(), 20 * i);
  }
  EXPECT_FALSE(nav->Button(nbPrior)->isEnabled());
  EXPECT_TRUE(nav->Button(nbNext)->isEnabled());
  EXPECT_FALSE(nav->Button(nbPost)->isEnabled());
  nav->Button(nbNext)->click();
  EXPECT_EQ(name->text(), "Second");
  EXPECT_TRUE(nav->Button(nbPrior)->isEnabled());
  // Insert empties the edit and shows the new record's Active as NULL, that is, partially checked.
  nav->Button(nbInsert)->click();
  EXPECT_EQ(table->State(), dsInsert);
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(active->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(nav->Button(nbPost)->isEnabled());
  nav->Button(nbCancel)->click();
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM Sites"), "3");
}

// The first confirmation is answered with cancel; for the second click, the test expects the
// recorder's answer to let the delete go ahead, after which the next record, Second, is shown.
TEST_F(DataControlsTest, DeleteAsksFirstAndCancelKeepsTheRecord) {
  MessageBoxRecorder boxes;
  boxes.Answer(mrCancel);
  nav->Button(nbDelete)->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Delete record?");
  EXPECT_TRUE(boxes.boxes[0].WithCancel);
  EXPECT_EQ(boxes.boxes[0].DlgType, mtConfirmation);
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM Sites"), "3");
  nav->Button(nbDelete)->click();
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM Sites WHERE Name = 'First'"), "0");
  EXPECT_EQ(name->text(), "Second");
}

// Deleting the table empties the edit, and deleting the source shows the check box as NULL;
// neither may throw or crash.
TEST_F(DataControlsTest, ControlsOutliveTheirTableAndDataSourceQuietly) {
  delete table;
  table = nullptr;
  EXPECT_EQ(name->text(), "");
  delete source;
  EXPECT_EQ(active->checkState(), Qt::PartiallyChecked);
  form.reset();
  // A new, unopened table, so TearDown's Close has an object to act on.
  table = new TDBISAMTable(&owner);  // for TearDown
}

}  // namespace
