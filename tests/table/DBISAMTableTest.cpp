/*
 * Exercises TDBISAMTable against a table file built fresh in a temporary folder for each test. It
 * covers opening and its failures, field lookup and conversion, key order and filters, editing,
 * and how another connection's writes to the same file meet an open table. TableTest builds the
 * file through MakeSitesTable or TestConnection, NewTable points a closed table at it, and InFile
 * reads the file back through a separate connection, so assertions check what was stored and not
 * only the table's buffered view. Tests that loop over cases reset the table and remove the file
 * at the end of each pass so the next pass starts from an empty folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "platform/table/DBISAMTable.h"
#include "testkit/SitesFile.h"
#include "tests/TestSupport.h"

namespace {

// Reads the visible records' names from the first one on.
std::vector<std::string> VisibleNames(TDBISAMTable& t) {
  std::vector<std::string> names;
  // Starts from First and leaves the table at Eof, so callers that check the current record
  // afterwards see it from there.
  for (t.First(); !t.Eof(); t.Next()) names.push_back(t.FieldByName("Name")->AsString());
  return names;
}

// Active covers true, false and NULL so filters meet all three; Update rises by 10 per record, and
// the keys come out 1 to 4 in this order.
const char* kFourSites =
    "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES"
    " ('one', 'http://one/', 10, 1), ('two', 'http://two/', 20, 0),"
    " ('three', 'http://three/', 30, NULL), ('four', 'http://four/', 40, 1);";

class TableTest : public testing::Test {
 protected:
  // An unnamed, closed table on Sites.DAT in the temporary folder.
  std::unique_ptr<TDBISAMTable> NewTable() {
    // With a nullptr owner, the returned unique_ptr alone frees the table.
    auto t = std::make_unique<TDBISAMTable>(nullptr);
    t->SetDatabaseName(folder.Path());
    t->SetTableName("Sites.DAT");
    return t;
  }
  std::unique_ptr<TDBISAMTable> OpenTable(const std::string& statements) {
    // The Sites table and the given rows exist before the table opens, so it first sees the file
    // with those rows.
    MakeSitesTable(folder, statements);
    auto t = NewTable();
    t->Open();
    return t;
  }
  // Reads through its own connection, so the result is what the file holds rather than what the
  // table has buffered.
  std::string InFile(const std::string& sql) { return TestConnection(folder.File("Sites.DAT")).Query(sql); }

  // Path() ends in a separator, which the test with a trimmed folder path relies on.
  TempFolder folder;
};

// ---- opening ----

TEST_F(TableTest, AMissingFileFailsWithTheEngineErrorNamingTheTableAndCreatesNothing) {
  auto t = NewTable();
  {
    // Thrown gives the caught exception, or an empty result when nothing was thrown, hence the
    // ASSERT_TRUE before it is used.
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Open(); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->ClassName(), "EDBISAMEngineError");
    EXPECT_EQ(e->ErrorCode(), 11010);
    EXPECT_EQ(e->Message(), "DBISAM Engine Error # 11010 Invalid path or file name for table 'Sites.DAT'");
  }
  EXPECT_FALSE(t->Active());
  // The failed open must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("Sites.DAT")));
}

TEST_F(TableTest, AFolderNamedLikeTheTableIsAMissingTable) {
  // A directory at the table's path must fail as a missing file (11010), not as an unusable table.
  std::filesystem::create_directory(folder.File("Sites.DAT"));
  auto t = NewTable();
  {
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Open(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode(), 11010);
  }
}

// One way to put something at Sites.DAT that is not a usable Sites table; make builds it in the
// given folder.
struct TUnusableFile {
  const char* name;
  void (*make)(const TempFolder& folder);
};

const TUnusableFile kUnusableFiles[] = {
    {"a text file",
     [](const TempFolder& f) {
       std::filesystem::copy_file(TARVIS_TEST_DATA "/table/text_file_named_like_a_table.DAT",
                                  f.File("Sites.DAT"));
     }},
    {"an empty file", [](const TempFolder& f) { std::ofstream(f.File("Sites.DAT")); }},
    {"a database without the table",
     [](const TempFolder& f) {
       TestConnection(f.File("Sites.DAT")).Exec("CREATE TABLE Other (Name TEXT);");
     }},
    {"a field of an unknown type",
     [](const TempFolder& f) {
       TestConnection(f.File("Sites.DAT")).Exec("CREATE TABLE Sites (Name TEXT, Logo BLOB);");
     }},
    {"a view",
     [](const TempFolder& f) {
       // Renames the real table and puts a view under its name, so a table of the right shape
       // exists only behind the view.
       MakeSitesTable(f, "ALTER TABLE Sites RENAME TO Stored; CREATE VIEW Sites AS SELECT * FROM Stored;");
     }},
    {"a view over an endless query",
     [](const TempFolder& f) {
       // WHERE i < 0 yields no rows, but nothing bounds the recursion itself, which is why the
       // test below arms an alarm.
       TestConnection(f.File("Sites.DAT"))
           .Exec(
               "CREATE VIEW Sites AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT i AS ID, 'x' AS Name, 'http://x/' AS URL, 5 AS \"Update\", 1 AS Active FROM n WHERE i "
               "< 0;");
     }},
    {"a virtual table",
     [](const TempFolder& f) {
       TestConnection(f.File("Sites.DAT")).Exec("CREATE VIRTUAL TABLE Sites USING fts5(Name, URL);");
     }},
    {"damaged pages",
     [](const TempFolder& f) {
       MakeSitesTable(f, "INSERT INTO Sites (Name) VALUES ('x');");
       std::fstream file(f.File("Sites.DAT"), std::ios::in | std::ios::out | std::ios::binary);
       file.seekp(100);  // the first page's header, past the file header
       // 4000 bytes of filler overwrite the first page from offset 100 on, leaving the file header
       // before it intact.
       const std::string junk(4000, '\xA5');
       file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
     }},
};

TEST_F(TableTest, AFileThatIsNotAUsableTableFailsWithAnotherEngineErrorAndStaysClosed) {
  for (const TUnusableFile& c : kUnusableFiles) {
    SCOPED_TRACE(c.name);
    // Each case starts with no file, since every make writes Sites.DAT anew.
    std::filesystem::remove(folder.File("Sites.DAT"));
    c.make(folder);
    auto t = NewTable();
    {
      // Reading a view over an endless query would never end: the test is killed instead.
      alarm(20);
      const auto e = Thrown<EDBISAMEngineError>([&] { t->Open(); });
      // Cancels the pending alarm so it cannot fire during a later case.
      alarm(0);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->ErrorCode(), DBISAM_BADTABLE);
      // rfind with position 0 returns 0 only when the message starts with the prefix; what follows
      // it differs per case.
      EXPECT_EQ(e->Message().rfind("DBISAM Engine Error # 11011 Table 'Sites.DAT' ", 0), 0u) << e->Message();
    }
    EXPECT_FALSE(t->Active());
    // A failed open leaves no fields behind.
    EXPECT_EQ(t->FieldCount(), 0);
  }
}

TEST_F(TableTest, TheFolderAndTheTableNameAreRefusedWhileTheTableIsOpen) {
  auto t = OpenTable("");
  // Without a component name the message has no prefix; after SetName it gains 'dbSites: ' in
  // front.
  auto refused = Thrown<EDatabaseError>([&] { t->SetDatabaseName("/tmp/"); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Message(), "Cannot perform this operation on an open dataset");
  t->SetName("dbSites");
  refused = Thrown<EDatabaseError>([&] { t->SetTableName("Other.DAT"); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Message(), "dbSites: Cannot perform this operation on an open dataset");
  EXPECT_EQ(t->DatabaseName(), folder.Path());
  t->Close();
  t->SetDatabaseName("/tmp/");
  EXPECT_EQ(t->DatabaseName(), "/tmp/");
}

TEST_F(TableTest, AFolderWithoutTrailingSlashAndARelativeFolderBothFindTheTable) {
  MakeSitesTable(folder, "INSERT INTO Sites (Name) VALUES ('x');");
  TDBISAMTable t(nullptr);
  // Drops the trailing separator from the folder path.
  t.SetDatabaseName(folder.Path().substr(0, folder.Path().size() - 1));
  t.SetTableName("Sites.DAT");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 1);
  t.Close();

  // A relative folder counts from the working directory, even one named like a URI.
  std::filesystem::create_directory(folder.File("file:x"));
  std::filesystem::rename(folder.File("Sites.DAT"), folder.File("file:x/Sites.DAT"));
  const auto saved = std::filesystem::current_path();
  // EXPECT_NO_THROW catches a failing Open, so the working directory is restored on the next line
  // either way.
  std::filesystem::current_path(folder.Path());
  t.SetDatabaseName("file:x");
  EXPECT_NO_THROW(t.Open());
  std::filesystem::current_path(saved);
  EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(TableTest, AnOwnerFreesItsTableWhichClosesAndTellsItsObservers) {
  MakeSitesTable(folder);
  struct TWatch : TDataSetObserver {
    int closed = 0, destroyed = 0;
    void ActiveChanged() override { ++closed; }
    void DataSetDestroying() override { ++destroyed; }
  } watch;
  auto owner = std::make_unique<TComponent>(nullptr);
  // Held only through its owner: owner.reset() frees it, and that must close the table and tell
  // the observer exactly once each.
  auto* t = new TDBISAMTable(owner.get());
  t->SetDatabaseName(folder.Path());
  t->SetTableName("Sites.DAT");
  t->Open();
  // Added after Open, so the single ActiveChanged counted comes from the close during destruction.
  t->AddObserver(&watch);
  owner.reset();
  EXPECT_EQ(watch.closed, 1);
  EXPECT_EQ(watch.destroyed, 1);
}

// ---- fields ----

TEST_F(TableTest, FieldsAreFoundWithoutRegardToCaseWhereverTheyStand) {
  // Columns stand in an order unlike the usual table's, so lookups must go by name; Name is the
  // fourth column, hence Index 3.
  TestConnection(folder.File("Sites.DAT"))
      .Exec(
          "CREATE TABLE Sites (URL VARCHAR(250), Active BOOLEAN, \"Update\" INTEGER, Name VARCHAR(10),"
          " ID INTEGER PRIMARY KEY AUTOINCREMENT);"
          "INSERT INTO Sites VALUES ('http://a/', 1, 15, 'a', 7);");
  auto t = NewTable();
  t->Open();
  EXPECT_EQ(t->FieldByName("name")->AsString(), "a");
  EXPECT_EQ(t->FieldByName("NAME")->AsString(), "a");
  EXPECT_EQ(t->FieldByName("url")->AsString(), "http://a/");
  EXPECT_EQ(t->FieldByName("uPdAtE")->AsInteger(), 15);
  EXPECT_TRUE(t->FieldByName("active")->AsBoolean());
  EXPECT_EQ(t->FieldByName("id")->AsInteger(), 7);
  EXPECT_EQ(t->FieldByName("ID")->DataType(), ftAutoInc);
  EXPECT_EQ(t->FieldByName("Name")->Size(), 10);
  EXPECT_EQ(t->FieldByName("Name")->Index(), 3);
}

TEST_F(TableTest, NullFieldsReadAsTheEmptyStringAndZero) {
  // Only ID is set, so every other field is NULL.
  auto t = OpenTable("INSERT INTO Sites (ID) VALUES (1);");
  for (const char* name : {"Name", "URL", "Update", "Active"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(t->FieldByName(name)->IsNull());
    EXPECT_EQ(t->FieldByName(name)->AsString(), "");
    EXPECT_EQ(t->FieldByName(name)->AsInteger(), 0);
  }
  EXPECT_FALSE(t->FieldByName("Active")->AsBoolean());
}

TEST_F(TableTest, AMissingFieldFailsWithItsNameBehindTheTablesNameWhenItHasOne) {
  auto t = OpenTable("INSERT INTO Sites (Name) VALUES ('x');");
  const struct {
    const char* componentName;
    const char* message;
  } cases[] = {{"", "Field 'Updates' not found"}, {"dbSites", "dbSites: Field 'Updates' not found"}};
  for (const auto& c : cases) {
    t->SetName(c.componentName);
    {
      const auto e = Thrown<EDatabaseError>([&] { t->FieldByName("Updates"); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->Message(), c.message);
    }
  }
  // A missing field is a plain EDatabaseError, not an engine error, while FindField answers
  // nullptr instead of throwing.
  EXPECT_STREQ(Thrown<EDatabaseError>([&] { t->FieldByName("Updates"); })->ClassName(),
               "EDatabaseError");  // not an engine error
  EXPECT_EQ(t->FindField("Updates"), nullptr);
}

TEST_F(TableTest, WritingAFieldOutsideEditingIsRefusedAndTheKeyIsNeverWritten) {
  auto t = OpenTable("INSERT INTO Sites (Name) VALUES ('x');");
  t->SetName("dbSites");
  {
    const auto e = Thrown<EDatabaseError>([&] { t->FieldByName("Name")->SetAsString("y"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "dbSites: Dataset not in edit or insert mode");
  }
  t->Edit();
  // ID is the engine's key; writing it is refused even while editing, and Name still reads its
  // stored 'x'.
  EXPECT_THROW(t->FieldByName("ID")->SetAsInteger(5), EDatabaseError);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "x");
}

TEST_F(TableTest, AStringLongerThanItsFieldIsCutToThatManyCharacters) {
  auto t = OpenTable("INSERT INTO Sites (Name) VALUES ('x');");
  t->Edit();
  // Fifteen characters go into a ten-character field; the cut counts characters, so the two-byte Ü
  // counts as one and 'Überschrif' keeps ten.
  t->FieldByName("Name")->SetAsString("Überschrift-Neu");
  t->Post();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Überschrif");
  EXPECT_EQ(InFile("SELECT Name FROM Sites"), "Überschrif");
}

TEST_F(TableTest, AnIntegerOutsideThirtyTwoBitsFailsToReadRatherThanWrapping) {
  // 4294967326 is 2^32 + 30; wrapping would read 30, so the read must throw instead.
  auto t = OpenTable("INSERT INTO Sites (\"Update\") VALUES (4294967326);");
  EXPECT_THROW(t->FieldByName("Update")->AsInteger(), EConvertError);
}

// ---- order and filter ----

TEST_F(TableTest, AnEmptyTableStandsOnNoRecordAndFindsNothing) {
  auto t = OpenTable("");
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->Bof());
  EXPECT_TRUE(t->Eof());
  EXPECT_FALSE(t->FindFirst());
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "");
  // Delete with no current record throws.
  EXPECT_THROW(t->Delete(), EDatabaseError);
}

TEST_F(TableTest, RecordsComeInKeyOrderWhateverOrderTheyWereWrittenIn) {
  // Written with keys 5, 2, 9 and then 3, the rows read back by ID as 2, 3, 5, 9.
  auto t = OpenTable(
      "INSERT INTO Sites (ID, Name) VALUES (5, 'five'), (2, 'two'), (9, 'nine');"
      "INSERT INTO Sites (ID, Name) VALUES (3, 'two');");
  EXPECT_EQ(VisibleNames(*t), (std::vector<std::string>{"two", "two", "five", "nine"}));
}

TEST_F(TableTest, TheActiveFilterLeavesOutFalseAndNullAndTurnsOffToShowEverything) {
  auto t = OpenTable(kFourSites);
  // Two steps from 'one' stand on 'three', which the filter below would hide.
  t->Next();
  t->Next();
  t->SetFilter("Active = TRUE");
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "three");  // Filter alone does not move
  // Turning filtering on moves to the first visible record, 'one'; 'two' is false and 'three'
  // NULL, which leaves two records.
  t->SetFiltered(true);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "one");
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(VisibleNames(*t), (std::vector<std::string>{"one", "four"}));
  t->Last();
  // Turning filtering off from 'four' returns to the first record, not to the one shown.
  t->SetFiltered(false);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "one");
  EXPECT_TRUE(t->Bof());
  EXPECT_EQ(t->RecordCount(), 4);
}

TEST_F(TableTest, FindFirstAndFindNextWalkTheRecordsThatSatisfyTheFilterFiltersOnOrOff) {
  // FindFirst and FindNext apply the filter expression whether or not Filtered is on.
  for (bool filtered : {true, false}) {
    SCOPED_TRACE(filtered);
    auto t = OpenTable(kFourSites);
    t->SetFilter("Active = TRUE");
    t->SetFiltered(filtered);
    std::vector<std::string> found;
    for (bool more = t->FindFirst(); more; more = t->FindNext())
      found.push_back(t->FieldByName("Name")->AsString());
    EXPECT_EQ(found, (std::vector<std::string>{"one", "four"}));
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "four");  // a failed FindNext stays put
    // The table is closed before its file is removed, so each pass starts from a fresh file.
    t.reset();
    std::filesystem::remove(folder.File("Sites.DAT"));
  }
}

// An unfiltered table reads its records as it needs them; whatever comes first after opening
// must see all of them.
TEST_F(TableTest, TheFirstStepAfterOpeningSeesEveryRecord) {
  // For each step run right after opening: the record shown afterwards and the record count then.
  const struct {
    const char* step;
    std::function<void(TDBISAMTable&)> run;
    const char* name;  // the current record's afterwards
    int count;
  } cases[] = {
      {"RecordCount", [](TDBISAMTable&) {}, "one", 4},
      {"Next", [](TDBISAMTable& t) { t.Next(); }, "two", 4},
      {"Last", [](TDBISAMTable& t) { t.Last(); }, "four", 4},
      {"FindFirst",
       [](TDBISAMTable& t) {
         t.SetFilter("Name = 'three'");
         EXPECT_TRUE(t.FindFirst());
       },
       "three", 4},
      {"FindNext",
       [](TDBISAMTable& t) {
         t.SetFilter("Name = 'three'");
         // FindNext from the first record, before anything past it has been read, must still reach
         // 'three'.
         EXPECT_TRUE(t.FindNext());
       },
       "three", 4},
      {"Filtered",
       [](TDBISAMTable& t) {
         t.SetFilter("Name = 'three'");
         t.SetFiltered(true);
       },
       "three", 1},
      {"Filter", [](TDBISAMTable& t) { t.SetFilter("Name = 'three'"); }, "three", 1},
      {"Delete", [](TDBISAMTable& t) { t.Delete(); }, "two", 3},
  };
  // For example, Delete on 'one' must leave 'two' shown and three records counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    MakeSitesTable(folder, kFourSites);
    auto t = NewTable();
    // Filtered with no filter yet: the records are read as unfiltered, and a filter set now
    // applies at once.
    if (std::string(c.step) == "Filter") t->SetFiltered(true);
    t->Open();
    c.run(*t);
    EXPECT_FALSE(t->IsEmpty());
    EXPECT_EQ(t->FieldByName("Name")->AsString(), c.name);
    EXPECT_EQ(t->RecordCount(), c.count);
    t.reset();
    std::filesystem::remove(folder.File("Sites.DAT"));
  }
}

TEST_F(TableTest, FilterExpressionsCompareFieldsWithConstants) {
  // A fifth record, key 5, has an apostrophe in its name, a negative Update and NULL Active.
  auto t =
      OpenTable(std::string(kFourSites) + "INSERT INTO Sites (Name, \"Update\") VALUES ('O''Hara', -5);");
  // Example: '(Update < 15 OR Update > 35) and not Active = false' passes 'one' (10) and 'four'
  // (40); O'Hara (-5) is in range, but its NULL Active makes the NOT NULL, so it is left out.
  const struct {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"Active = TRUE", {"one", "four"}},
      {"active=true", {"one", "four"}},
      {"Active = FALSE", {"two"}},
      {"Active <> TRUE", {"two"}},
      {"NOT (Active = TRUE)", {"two"}},  // NULL is neither
      {"Update >= 30 AND Active = TRUE", {"four"}},
      {"(Update < 15 OR Update > 35) and not Active = false", {"one", "four"}},
      {"Name = 'O''Hara' OR [Update] = 20", {"two", "O'Hara"}},
      {"\"Name\" > 'one'", {"two", "three"}},
      {"Name = 'x'' OR ''1''=''1'", {}},
      {"Update = -5", {"O'Hara"}},
      {"ID <= 2", {"one", "two"}},
  };
  // Filtering stays on, so each SetFilter takes effect at once.
  t->SetFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    t->SetFilter(c.filter);
    EXPECT_EQ(VisibleNames(*t), c.names);
  }
}

TEST_F(TableTest, AFilterThatCannotBeUsedFailsWithAClearMessageAndKeepsTheOldOne) {
  auto t = OpenTable(kFourSites);
  t->SetFiltered(true);
  t->SetFilter("Active = TRUE");
  // Positions count from 1: in 'Active TRUE', position 8 is the T after the space.
  const struct {
    const char* filter;
    const char* message;
  } cases[] = {
      {"Active =", "Invalid filter expression 'Active =': a value is missing at its end"},
      {"Active TRUE",
       "Invalid filter expression 'Active TRUE': a comparison operator is expected after field 'Active' (at "
       "position 8)"},
      {"(Active = TRUE", "Invalid filter expression '(Active = TRUE': the '(' at position 1 is not closed"},
      {"Active = TRUE; DROP TABLE Sites",
       "Invalid filter expression 'Active = TRUE; DROP TABLE Sites': ';' is not expected here (at position "
       "14)"},
      {"Name = 'open", "Invalid filter expression 'Name = 'open': a string is not closed (at position 8)"},
      {"Active = 'yes'",
       "Invalid filter expression 'Active = 'yes'': field 'Active' cannot be compared with 'yes'"},
      {"Update = 99999999999999999999",
       "Invalid filter expression 'Update = 99999999999999999999': the number 99999999999999999999 is out of "
       "range (at position 10)"},
      {"TRUE",
       "Invalid filter expression 'TRUE': a field name is expected where 'TRUE' stands (at position 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    {
      // Every case throws from SetFilter and leaves the previous filter and its two visible
      // records in place.
      const auto e = Thrown<EDBISAMEngineError>([&] { t->SetFilter(c.filter); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->ErrorCode(), DBISAM_BADFILTER);
      EXPECT_EQ(e->Message(), std::string("DBISAM Engine Error # 11015 ") + c.message);
    }
    EXPECT_EQ(t->Filter(), "Active = TRUE");
    EXPECT_EQ(t->RecordCount(), 2);
  }
  // 100000 unclosed parentheses must throw an engine error, while 50 balanced levels are accepted.
  const std::string deep = std::string(100000, '(') + "Active = TRUE";
  EXPECT_THROW(t->SetFilter(deep), EDBISAMEngineError);
  EXPECT_NO_THROW(t->SetFilter(std::string(50, '(') + "Active = TRUE" + std::string(50, ')')));
  t->SetFilter("Active = TRUE");
  t->SetName("dbSites");
  {
    // An unknown field in a filter raises the same EDatabaseError as FieldByName, prefixed with
    // the table's name.
    const auto e = Thrown<EDatabaseError>([&] { t->SetFilter("Missing = 1"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "dbSites: Field 'Missing' not found");
  }
  InFile("SELECT 1");  // the file is untouched and still a table
  EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "4");
}

TEST_F(TableTest, AFilterOnAMissingFieldSetBeforeOpeningFailsTheOpen) {
  MakeSitesTable(folder);
  auto t = NewTable();
  t->SetFiltered(true);
  // The filter is checked only when the table opens, and its unknown field makes that open fail.
  t->SetFilter("Enabled = TRUE");
  EXPECT_THROW(t->Open(), EDatabaseError);
  EXPECT_FALSE(t->Active());
}

// ---- editing ----

TEST_F(TableTest, SettingTheFilterPostsAChangedRecordAndDropsAnUnchangedNewOne) {
  // Runs once turning filtering on and once changing the filter; both must end the pending edit
  // the same way.
  for (int which : {0, 1}) {
    SCOPED_TRACE(which == 0 ? "Filtered" : "Filter");
    auto t = OpenTable(kFourSites);
    auto apply = [&] {
      if (which == 0)
        t->SetFiltered(true);
      else
        t->SetFilter("Active = TRUE");
    };
    t->Edit();
    t->FieldByName("Name")->SetAsString("uno");
    // The changed record is posted, so the file holds 'uno'.
    apply();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(InFile("SELECT Name FROM Sites WHERE ID = 1"), "uno");
    t->Insert();
    // The new record has no change, so it is dropped and the file keeps four records.
    apply();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "4");
    t.reset();
    std::filesystem::remove(folder.File("Sites.DAT"));
  }
}

TEST_F(TableTest, MovingPostsAChangedRecordAndCancelsAnUnchangedOne) {
  auto t = OpenTable(kFourSites);
  t->Edit();
  t->FieldByName("URL")->SetAsString("http://uno/");
  // Next posts the pending URL change before it moves.
  t->Next();
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "two");
  EXPECT_EQ(InFile("SELECT URL FROM Sites WHERE ID = 1"), "http://uno/");
  t->Insert();
  // The empty new record is cancelled by the move, so the count stays at 4.
  t->Next();
  EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "4");
}

TEST_F(TableTest, ANewRecordIsNumberedByTheEngineAndLeavesUnsetFieldsNull) {
  auto t = OpenTable(kFourSites);
  t->Next();
  t->Insert();
  EXPECT_TRUE(t->FieldByName("Name")->IsNull());
  t->FieldByName("Name")->SetAsString("five");
  t->FieldByName("URL")->SetAsString("http://five/");
  t->Post();
  // The engine numbers the new record after the existing keys 1 to 4, so it gets 5 and comes last.
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 5);
  // quote() writes NULL for SQL NULL, so 'NULLNULL' means both unset fields were stored as NULL.
  EXPECT_EQ(InFile("SELECT quote(\"Update\") || quote(Active) FROM Sites WHERE ID = 5"), "NULLNULL");
  EXPECT_EQ(VisibleNames(*t), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
  t->Insert();
  t->Post();  // posting explicitly keeps even an empty record
  EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "6");
}

TEST_F(TableTest, CancelDropsTheChangesAndANewRecord) {
  auto t = OpenTable(kFourSites);
  t->Next();
  t->Edit();
  t->FieldByName("Active")->SetAsBoolean(true);
  t->Cancel();
  // Cancel brings back the stored false of 'two'.
  EXPECT_FALSE(t->FieldByName("Active")->AsBoolean());
  t->Insert();
  t->FieldByName("Name")->SetAsString("new");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "two");
  // SUM adds the two true records; NULL adds nothing.
  EXPECT_EQ(InFile("SELECT COUNT(*) || '/' || SUM(Active) FROM Sites"), "4/2");
}

TEST_F(TableTest, DeleteRemovesTheCurrentRecordAndStandsOnTheNext) {
  auto t = OpenTable(kFourSites);
  t->Next();
  // Deleting 'two' moves on to 'three'; deleting the last record, 'four', moves back to 'three'
  // since nothing follows it.
  t->Delete();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "three");
  t->Last();
  t->Delete();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "three");
  EXPECT_EQ(InFile("SELECT group_concat(Name) FROM Sites"), "one,three");
}

TEST_F(TableTest, ManyRecordsKeepTheirOrderThroughDeletesAndNewRecords) {
  // 600 records with keys 2, 4, …, 1200 and Update 1 to 600, so odd keys are free for a record put
  // between them.
  auto t = OpenTable(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
      " INSERT INTO Sites (ID, Name, \"Update\") SELECT i * 2, 's' || i, i FROM n;");
  // Delete the 256th and 257th records, then give the table one record between two others.
  t->First();
  // 255 steps from the first stand on the 256th record; the two Deletes remove Update 256 and 257
  // and leave 258 shown.
  for (int i = 1; i < 256; ++i) t->Next();
  t->Delete();
  t->Delete();
  EXPECT_EQ(t->FieldByName("Update")->AsInteger(), 258);
  // Key 3 falls between the records with Update 1 and 2; Refresh must keep the table on the record
  // with Update 258.
  TestConnection(folder.File("Sites.DAT"))
      .Exec("INSERT INTO Sites (ID, Name, \"Update\") VALUES (3, 'new', 0);");
  t->Refresh();
  t->Edit();
  t->FieldByName("Name")->SetAsString("edited");
  t->Post();
  // The new record's key comes after 1200, so with Update 601 it sorts last.
  t->Insert();
  t->FieldByName("Update")->SetAsInteger(601);
  t->Post();
  std::vector<int> updates;
  // Key order gives 1, then the inserted 0, then 2 to 601 without 256 and 257.
  std::vector<int> expected = {1, 0};
  for (int i = 2; i <= 601; ++i) {
    if (i != 256 && i != 257) expected.push_back(i);
  }
  for (t->First(); !t->Eof(); t->Next()) updates.push_back(t->FieldByName("Update")->AsInteger());
  EXPECT_EQ(updates, expected);
  EXPECT_EQ(InFile("SELECT Name FROM Sites WHERE \"Update\" = 258"), "edited");
}

TEST_F(TableTest, EditingAnEmptyTableStartsANewRecord) {
  auto t = OpenTable("");
  // Edit on an empty table starts a new record instead of failing.
  t->Edit();
  EXPECT_EQ(t->State(), dsInsert);
}

TEST_F(TableTest, ObserversHandOverPendingTextBeforeAPostAndHearEveryStep) {
  auto t = OpenTable(kFourSites);
  struct TControl : TDataSetObserver {
    TDBISAMTable* table = nullptr;
    std::string pending;
    std::vector<std::string> heard;
    void ActiveChanged() override { heard.push_back("active"); }
    void DataSetChanged() override { heard.push_back("changed"); }
    void DataSetScrolled() override { heard.push_back("scrolled"); }
    void RecordChanged(TField* f) override { heard.push_back("record " + f->FieldName()); }
    // Notes the table's state at each editing change.
    void EditingChanged() override { heard.push_back("state " + std::to_string(table->State())); }
    // Writes the pending text during the post, as an editing control would, so it reaches the
    // file.
    void UpdateRecord() override {
      heard.push_back("update");
      if (!pending.empty()) table->FieldByName("Name")->SetAsString(pending);
      pending.clear();
    }
  } control;
  control.table = t.get();
  t->AddObserver(&control);
  t->Edit();
  control.pending = "typed";
  t->SetFiltered(true);  // completes the edit: the control's text is saved
  EXPECT_EQ(InFile("SELECT Name FROM Sites WHERE ID = 1"), "typed");
  // The edit starting, the hand-over and its field change, the return to browsing, then two
  // data-set changes.
  EXPECT_EQ(control.heard,
            (std::vector<std::string>{"state 2", "update", "record Name", "state 1", "changed", "changed"}));
  control.heard.clear();
  t->Next();
  // Removed after the first Next, so only that one scroll is heard.
  t->RemoveObserver(&control);
  t->Next();
  EXPECT_EQ(control.heard, (std::vector<std::string>{"scrolled"}));
}

TEST_F(TableTest, WritingTheValueAFieldHoldsIsNoChange) {
  auto t = OpenTable(kFourSites);
  t->Insert();
  t->FieldByName("Name")->SetAsString("");  // an empty edit handing over its text
  // A NULL field already reads as the empty string, so writing '' changes nothing; Edit and First
  // then leave the unchanged new record unposted.
  EXPECT_FALSE(t->Modified());
  t->Edit();
  t->First();
  EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "4");
}

// ---- sharing the file ----

TEST_F(TableTest, RefreshSeesAnotherProgramsChangesAndStaysOnTheSameRecord) {
  auto t = OpenTable(kFourSites);
  t->Next();
  t->Next();
  // Another connection changes the file while the table stands on 'three'.
  TestConnection other(folder.File("Sites.DAT"));
  other.Exec(
      "INSERT INTO Sites (Name) VALUES ('five'); UPDATE Sites SET Name = 'THREE' WHERE ID = 3;"
      " DELETE FROM Sites WHERE ID = 1;");
  // The table keeps showing its buffered record until Refresh.
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "three");
  t->Refresh();
  // Refresh stays on key 3 and shows its new name; 'one' is gone and 'five' comes last.
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "THREE");
  EXPECT_EQ(VisibleNames(*t), (std::vector<std::string>{"two", "THREE", "four", "five"}));
}

TEST_F(TableTest, APostWhileAnotherProgramLocksTheTableFailsAndKeepsTheRecordInEditing) {
  auto t = OpenTable(kFourSites);
  TestConnection other(folder.File("Sites.DAT"));
  // The other connection holds its exclusive lock until COMMIT.
  other.Exec("BEGIN EXCLUSIVE;");
  t->Edit();
  t->FieldByName("Name")->SetAsString("uno");
  {
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Post(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode(), DBISAM_LOCKED);
    EXPECT_EQ(e->Message(), "DBISAM Engine Error # 11012 Table 'Sites.DAT' is locked by another program");
  }
  // A failed post keeps the record in editing with its change, so Post can be retried once the
  // lock is released.
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_TRUE(t->Modified());
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "uno");
  other.Exec("COMMIT;");
  t->Post();
  EXPECT_EQ(InFile("SELECT Name FROM Sites WHERE ID = 1"), "uno");
}

TEST_F(TableTest, OpeningATableAnotherProgramLocksFailsAsLocked) {
  MakeSitesTable(folder);
  TestConnection other(folder.File("Sites.DAT"));
  other.Exec("BEGIN EXCLUSIVE;");
  auto t = NewTable();
  {
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Open(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode(), DBISAM_LOCKED);
  }
  other.Exec("COMMIT;");
  t->Open();
  EXPECT_TRUE(t->Active());
}

TEST_F(TableTest, AWriteTheTableRefusesFailsWithAnEngineErrorAndLosesNothing) {
  auto t = OpenTable(
      std::string(kFourSites) +
      "CREATE TRIGGER no_changes BEFORE UPDATE ON Sites BEGIN SELECT RAISE(ABORT, 'read only'); END;");
  t->Edit();
  t->FieldByName("Name")->SetAsString("uno");
  {
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Post(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode(), DBISAM_WRITEREFUSED);
    EXPECT_EQ(e->Message(), "DBISAM Engine Error # 11013 Table 'Sites.DAT' refused the change: read only");
  }
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "uno");
  EXPECT_THROW(t->SetFiltered(true), EDBISAMEngineError);  // the pending edit must be posted first
  // The failed switch leaves filtering off.
  EXPECT_FALSE(t->Filtered());
}

TEST_F(TableTest, EditingARecordAnotherProgramDeletedFailsWithoutWritingAnything) {
  auto t = OpenTable(kFourSites);
  t->Edit();
  t->FieldByName("Name")->SetAsString("uno");
  // Another connection deletes the record being edited before the post.
  TestConnection(folder.File("Sites.DAT")).Exec("DELETE FROM Sites WHERE ID = 1;");
  {
    const auto e = Thrown<EDBISAMEngineError>([&] { t->Post(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode(), DBISAM_RECORDGONE);
  }
  EXPECT_EQ(t->State(), dsEdit);
  // Only the deleted record is missing: the failed post wrote nothing.
  EXPECT_EQ(InFile("SELECT COUNT(*) FROM Sites"), "3");
}

// ---- another program changes the file while the table is open ----

const char* kThreeSites =
    "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES"
    " ('Alpha', 'http://a/', 10, 1), ('Beta', 'http://b/', 10, 1), ('Gamma', 'http://g/', 10, 1);";

// Every operation acts on the record shown, by its key, or refuses; never on another record. The
// other program changes the file right after the table opened (before the table has needed the
// records past the first) or once the table has counted them all.
TEST_F(TableTest, AnotherProgramsChangesNeverMakeAnOperationActOnAnotherRecord) {
  using Steps = std::function<void(TDBISAMTable&)>;
  const Steps next = [](TDBISAMTable& t) { t.Next(); };
  const Steps remove = [](TDBISAMTable& t) { t.Delete(); };
  // Example: in 'delete Alpha, Next then Delete' the table still shows Alpha, Next moves to Beta,
  // and Delete removes Beta by its key, leaving Gamma shown and only Gamma in the file.
  const struct {
    const char* name;
    bool counted;        // whether the table counted its records before the change
    const char* change;  // by the other program
    Steps steps;
    bool recordGone;    // the steps fail as the record being gone
    const char* shown;  // the current record's name afterwards
    const char* file;   // the names the file holds afterwards, in key order
  } cases[] = {
      {"delete Alpha, Delete", false, "DELETE FROM Sites WHERE Name = 'Alpha'", remove, true, "Alpha",
       "Beta,Gamma"},
      {"delete Alpha, Delete", true, "DELETE FROM Sites WHERE Name = 'Alpha'", remove, true, "Alpha",
       "Beta,Gamma"},
      {"delete Alpha, Next", false, "DELETE FROM Sites WHERE Name = 'Alpha'", next, false, "Beta",
       "Beta,Gamma"},
      {"delete Alpha, Next", true, "DELETE FROM Sites WHERE Name = 'Alpha'", next, false, "Beta",
       "Beta,Gamma"},
      {"delete Alpha, Next then Prior", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Next(), t.Prior(); }, false, "Alpha", "Beta,Gamma"},
      {"delete Alpha, First", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.First(); }, false, "Alpha", "Beta,Gamma"},
      {"delete Alpha, Last", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Last(); }, false, "Gamma", "Beta,Gamma"},
      {"delete Alpha, Refresh", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Refresh(); }, false, "Beta", "Beta,Gamma"},
      {"delete Alpha, Refresh", true, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Refresh(); }, false, "Beta", "Beta,Gamma"},
      {"delete Alpha, Next then Delete", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Next(), t.Delete(); }, false, "Gamma", "Gamma"},
      {"delete Alpha, Edit and Post", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) {
         t.Edit();
         t.FieldByName("Name")->SetAsString("Aleph");
         t.Post();
       },
       true, "Aleph", "Beta,Gamma"},
      {"delete Alpha, a filter", false, "DELETE FROM Sites WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) {
         t.SetFilter("Name = 'Gamma'");
         t.SetFiltered(true);
       },
       false, "Gamma", "Beta,Gamma"},
      {"delete Beta, Next", false, "DELETE FROM Sites WHERE Name = 'Beta'", next, false, "Gamma",
       "Alpha,Gamma"},
      {"delete Beta, Next then Delete", true, "DELETE FROM Sites WHERE Name = 'Beta'",
       [](TDBISAMTable& t) { t.Next(), t.Delete(); }, true, "Beta", "Alpha,Gamma"},
      {"rename Alpha, Delete", false, "UPDATE Sites SET Name = 'Aleph' WHERE Name = 'Alpha'", remove, false,
       "Beta", "Beta,Gamma"},
      {"rename Alpha, Refresh", false, "UPDATE Sites SET Name = 'Aleph' WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) { t.Refresh(); }, false, "Aleph", "Aleph,Beta,Gamma"},
      // Only the fields written are written: the other program's new name stays.
      {"rename Alpha, Edit and Post", true, "UPDATE Sites SET Name = 'Aleph' WHERE Name = 'Alpha'",
       [](TDBISAMTable& t) {
         t.Edit();
         t.FieldByName("URL")->SetAsString("http://new/");
         t.Post();
       },
       false, "Aleph", "Aleph,Beta,Gamma"},
      // Records not read yet are read as the file holds them when they are first needed; records
      // read stay as read until a refresh.
      {"rename Beta, Next", false, "UPDATE Sites SET Name = 'Bravo' WHERE Name = 'Beta'", next, false,
       "Bravo", "Alpha,Bravo,Gamma"},
      {"rename Beta, Next", true, "UPDATE Sites SET Name = 'Bravo' WHERE Name = 'Beta'", next, false, "Beta",
       "Alpha,Bravo,Gamma"},
      {"rename Beta, Next then Refresh", true, "UPDATE Sites SET Name = 'Bravo' WHERE Name = 'Beta'",
       [](TDBISAMTable& t) { t.Next(), t.Refresh(); }, false, "Bravo", "Alpha,Bravo,Gamma"},
      {"insert Delta, Last", false, "INSERT INTO Sites (Name) VALUES ('Delta')",
       [](TDBISAMTable& t) { t.Last(); }, false, "Delta", "Alpha,Beta,Gamma,Delta"},
      {"insert Delta, Last", true, "INSERT INTO Sites (Name) VALUES ('Delta')",
       [](TDBISAMTable& t) { t.Last(); }, false, "Gamma", "Alpha,Beta,Gamma,Delta"},
      {"insert Delta, Refresh and Last", true, "INSERT INTO Sites (Name) VALUES ('Delta')",
       [](TDBISAMTable& t) { t.Refresh(), t.Last(); }, false, "Delta", "Alpha,Beta,Gamma,Delta"},
      {"insert before Alpha, Prior", false, "INSERT INTO Sites (ID, Name) VALUES (0, 'Zero')",
       [](TDBISAMTable& t) { t.Prior(); }, false, "Zero", "Zero,Alpha,Beta,Gamma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.counted ? ", after counting" : ", right after opening"));
    auto t = OpenTable(kThreeSites);
    // RecordCount makes the table read every record before the other connection's change.
    if (c.counted) {
      ASSERT_EQ(t->RecordCount(), 3);
    }
    TestConnection(folder.File("Sites.DAT")).Exec(c.change);
    // The steps must throw an engine error exactly in the cases marked recordGone.
    const auto e = Thrown<EDBISAMEngineError>([&] { c.steps(*t); });
    EXPECT_EQ(static_cast<bool>(e), c.recordGone);
    if (e) {
      EXPECT_EQ(e->ErrorCode(), DBISAM_RECORDGONE);
    }
    EXPECT_EQ(t->FieldByName("Name")->AsString(), c.shown);
    // Names in key order, joined by commas, to compare with the case's file list.
    EXPECT_EQ(InFile("SELECT group_concat(Name) FROM (SELECT Name FROM Sites ORDER BY ID)"), c.file);
    t.reset();
    std::filesystem::remove(folder.File("Sites.DAT"));
  }
}

TEST_F(TableTest, NewRecordsPostedRightAfterOpeningTakeTheirPlaceAmongAllTheOthers) {
  // The two new records are posted before the table has needed the rows past Alpha, yet they must
  // still sort after Gamma.
  auto t = OpenTable(kThreeSites);
  for (const char* name : {"N1", "N2"}) {
    t->Insert();
    t->FieldByName("Name")->SetAsString(name);
    t->Post();
  }
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    // Posting leaves the table on N2, so four Priors step back through N1, Gamma, Beta and Alpha.
    t->Prior();
    shown.push_back(t->FieldByName("Name")->AsString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"N1", "Gamma", "Beta", "Alpha"}));
  // From Alpha, Next must reach Beta, so the records keep one order in both directions.
  t->Next();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Beta");
  EXPECT_EQ(VisibleNames(*t), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "N1", "N2"}));
}

}  // namespace
