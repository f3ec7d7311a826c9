/*
 * Tests the two ways the RSS source list is filled from the Sites table. CopyActiveSites walks a
 * caller's open, filtered table. LoadSitesAtStartup builds its own table under an owner component
 * and reads Sites.DAT from the executable's folder. The fixture seeds the list with one item
 * before each test, so each test can show whether a load replaced the list or left it alone.
 * Sources flattens the list into comparable values, so one EXPECT_EQ checks order, names, URLs and
 * frequencies together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/SiteLoading.h"
#include "feeds/RSSSourcesUnit.h"
#include "platform/base/Paths.h"
#include "platform/table/DBISAMTable.h"
#include "testkit/SitesFile.h"
#include "tests/TestSupport.h"

namespace {

// The defaulted == lets whole vectors of sources be compared in a single expectation.
struct TSource {
  std::string site, url;
  int frequency;
  bool operator==(const TSource&) const = default;
};

// Keeps the collection's index order, so expectations also check the order of loading.
std::vector<TSource> Sources(const TRSSSourceCollection* list) {
  std::vector<TSource> out;
  for (int i = 0; i < list->Count(); ++i) {
    const TRSSSourceItem* item = list->GetItem(i);
    out.push_back({item->Site(), item->URL(), item->UpdateFrequency()});
  }
  return out;
}

// Sites.DAT next to this test executable, removed again at the end of the test.
class TTableNextToExecutable {
 public:
  // The destructor deletes file_. Throwing here, before construction finishes, keeps an existing
  // Sites.DAT from being deleted when the test ends.
  explicit TTableNextToExecutable(const std::string& statements) : file_(ExecutableFolder() + "Sites.DAT") {
    if (std::filesystem::exists(file_)) throw std::runtime_error(file_ + " is in the way");
    TestConnection c(file_);
    c.Exec(kSitesSchema);
    c.Exec(statements);
  }
  ~TTableNextToExecutable() { std::filesystem::remove(file_); }

 private:
  std::string file_;
};

class SiteLoadingTest : public testing::Test {
 protected:
  // This marker item stays only if a load never clears the list.
  SiteLoadingTest() { sources.RSSSourceList()->Add()->SetSite("from the layout"); }

  // The dialog's table: named, open on the temporary folder, filtered on the active sites.
  std::unique_ptr<TDBISAMTable> FilteredTable(const std::string& statements,
                                              const char* schema = kSitesSchema) {
    TestConnection c(folder.File("Sites.DAT"));
    c.Exec(schema);
    // An empty statement string creates just the schema, which gives an empty table.
    if (!statements.empty()) c.Exec(statements);
    auto t = std::make_unique<TDBISAMTable>(nullptr);
    // This name shows up as the "dbSites: " prefix in field errors raised through this table.
    t->SetName("dbSites");
    t->SetDatabaseName(folder.Path());
    t->SetTableName("Sites.DAT");
    t->Open();
    // The filter is set on the already-open table, and Refresh re-reads it so only rows with
    // Active true are visited.
    t->SetFiltered(true);
    t->SetFilter("Active = TRUE");
    t->Refresh();
    return t;
  }

  TempFolder folder;
  TRSSSources sources{nullptr};
};

// Rows are inserted out of ID order and come back ordered by ID 3, 4, 5. Active 0 and NULL are
// both skipped. The duplicate BBC rows both load. Every loaded item starts with LastUpdated 0.
TEST_F(SiteLoadingTest, OnlyRecordsWhoseActiveIsTrueAreLoadedInTheTablesOrder) {
  auto t = FilteredTable(
      "INSERT INTO Sites (ID, Name, URL, \"Update\", Active) VALUES"
      " (4, 'BBC', 'http://bbc/rss.xml', 30, 1), (1, 'Off', 'http://off/', 5, 0),"
      " (2, 'Unset', 'http://unset/', 5, NULL), (3, 'Slash', 'http://slash/', 60, 1),"
      " (5, 'BBC', 'http://bbc/rss.xml', 30, 1);");
  CopyActiveSites(t.get(), sources.RSSSourceList());
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"Slash", "http://slash/", 60},
                                                                    {"BBC", "http://bbc/rss.xml", 30},
                                                                    {"BBC", "http://bbc/rss.xml", 30}}));
  for (int i = 0; i < sources.RSSSourceList()->Count(); ++i)
    EXPECT_EQ(sources.RSSSourceList()->GetItem(i)->LastUpdated(), 0.0);
}

TEST_F(SiteLoadingTest, NullNameUrlAndUpdateLoadAsEmptyStringsAndZero) {
  // Name, URL and Update are left NULL, so they load as "" and 0.
  auto t = FilteredTable("INSERT INTO Sites (Active) VALUES (1);");
  CopyActiveSites(t.get(), sources.RSSSourceList());
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"", "", 0}}));
}

TEST_F(SiteLoadingTest, ATableWithoutActiveRecordsEmptiesTheList) {
  for (const char* rows : {"", "INSERT INTO Sites (Name, Active) VALUES ('a', 0), ('b', NULL);"}) {
    SCOPED_TRACE(rows);
    // Each pass writes the schema again, so the previous pass's file is removed first.
    std::filesystem::remove(folder.File("Sites.DAT"));
    auto t = FilteredTable(rows);
    CopyActiveSites(t.get(), sources.RSSSourceList());
    EXPECT_EQ(sources.RSSSourceList()->Count(), 0);
  }
}

// The schema has no Update column. Record 'a' is appended before the read of Update fails, and the
// walk stops there, so 'b' never loads.
TEST_F(SiteLoadingTest, AMissingFieldFailsWithThePrefixedMessageAndKeepsWhatWasAppended) {
  auto t = FilteredTable(
      "INSERT INTO Sites (Name, URL, Active) VALUES ('a', 'http://a/', 1), ('b', 'http://b/', 1);",
      "CREATE TABLE Sites (ID INTEGER PRIMARY KEY, Name VARCHAR(10), URL VARCHAR(250), Active BOOLEAN);");
  {
    const auto e = Thrown<EDatabaseError>([&] { CopyActiveSites(t.get(), sources.RSSSourceList()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "dbSites: Field 'Update' not found");
  }
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"a", "http://a/", 0}}));
}

// Two tables exist, one next to the executable and one in the working directory. Only the
// executable's table ("Near") may be read. EXPECT_NO_THROW catches any exception, so the working
// directory is always restored. A component count of zero shows the load freed the table it
// created.
TEST_F(SiteLoadingTest, TheStartupLoadReadsTheTableNextToTheExecutableAndFreesItsTable) {
  TTableNextToExecutable table(
      "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES ('Near', 'http://near/', 15, 1);");
  MakeSitesTable(folder,
                 "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES ('Cwd', 'http://cwd/', 15, 1);");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  TComponent application(nullptr);
  EXPECT_NO_THROW(LoadSitesAtStartup(&application, sources.RSSSourceList()));
  std::filesystem::current_path(saved);
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"Near", "http://near/", 15}}));
  EXPECT_EQ(application.ComponentCount(), 0);
}

// No Sites.DAT is set up next to the executable here, so the engine refuses to open it. The seeded
// item survives, and the owner still holds one closed, unnamed table.
TEST_F(SiteLoadingTest, AFailedStartupLoadLeavesTheListAndAClosedTableWithTheOwner) {
  TComponent application(nullptr);
  {
    const auto e =
        Thrown<EDBISAMEngineError>([&] { LoadSitesAtStartup(&application, sources.RSSSourceList()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "DBISAM Engine Error # 11010 Invalid path or file name for table 'Sites.DAT'");
  }
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"from the layout", "", 0}}));
  ASSERT_EQ(application.ComponentCount(), 1);
  auto* table = dynamic_cast<TDBISAMTable*>(application.Components(0));
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->Active());
  EXPECT_TRUE(table->Name().empty());
}

// The Update column is dropped, so opening succeeds but the walk fails. The message has no
// table-name prefix because this table is unnamed. The list was already cleared and holds 'a'. The
// table stays with the owner, closed.
TEST_F(SiteLoadingTest, AStartupLoadThatFailsInTheWalkClosesItsTable) {
  TTableNextToExecutable table(
      "ALTER TABLE Sites DROP COLUMN \"Update\"; INSERT INTO Sites (Name, Active) VALUES ('a', 1);");
  TComponent application(nullptr);
  {
    const auto e = Thrown<EDatabaseError>([&] { LoadSitesAtStartup(&application, sources.RSSSourceList()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "Field 'Update' not found");
  }
  EXPECT_EQ(Sources(sources.RSSSourceList()), (std::vector<TSource>{{"a", "", 0}}));
  ASSERT_EQ(application.ComponentCount(), 1);
  EXPECT_FALSE(static_cast<TDBISAMTable*>(application.Components(0))->Active());
}

}  // namespace
