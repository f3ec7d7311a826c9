/*
 * Runs the site-table tool and its build-time placement step as shell commands, then checks what
 * they leave on disk. The table is opened through the DBISAM table class or compared byte for
 * byte. RunMakeSites calls the tool directly. RunPlaceSites runs the placement script in CMake
 * script mode with the tool and target file passed as definitions. Contents snapshots a file so a
 * test can prove that a later run left it untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/table/DBISAMTable.h"
#include "testkit/SitesFile.h"

namespace {

// Each path is wrapped in single quotes so names with spaces or double quotes reach the tool as
// one argument. std::system returns zero only when the tool exits with status zero.
int RunMakeSites(const std::string& file) {
  const std::string command = std::string("'") + MAKE_SITES + "' '" + file + "' 2>/dev/null";
  return std::system(command.c_str());
}

// The build step that places a first table next to the program.
int RunPlaceSites(const std::string& file) {
  // -D definitions are set before -P runs the script, so the script sees the tool path and the
  // target file. All output is discarded, so only the exit status is checked.
  const std::string command = std::string("'") + CMAKE_COMMAND + "' -DMAKE_SITES='" + MAKE_SITES +
                              "' -DSITES_FILE='" + file + "' -P '" + PLACE_SITES + "' >/dev/null 2>&1";
  return std::system(command.c_str());
}

// Reads the whole file in binary mode so byte comparisons are not affected by newline translation.
std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MakeSites, WritesATableOfActivePlainHttpSitesThatTheEngineOpens) {
  TempFolder folder;
  ASSERT_EQ(RunMakeSites(folder.File("Sites.DAT")), 0);
  TDBISAMTable t(nullptr);
  t.SetDatabaseName(folder.Path());
  t.SetTableName("Sites.DAT");
  t.SetFiltered(true);
  t.SetFilter("Active = TRUE");
  t.Open();
  EXPECT_GE(t.RecordCount(), 3);
  for (bool found = t.FindFirst(); found; found = t.FindNext()) {
    const std::string name = t.FieldByName("Name")->AsString();
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 10u);
    // rfind with start position 0 can only match at index 0, so this is a prefix test.
    EXPECT_EQ(t.FieldByName("URL")->AsString().rfind("http://", 0), 0u);
    EXPECT_GT(t.FieldByName("Update")->AsInteger(), 0);
  }
  t.SetFiltered(false);
  EXPECT_EQ(t.FieldByName("Name")->Size(), 10);
  EXPECT_EQ(t.FieldByName("URL")->Size(), 250);
  EXPECT_EQ(t.FieldByName("ID")->DataType(), ftAutoInc);
}

// The table inside the file takes its name from the file name; whatever that name holds, the
// engine finds the table that the tool wrote.
TEST(MakeSites, TheEngineOpensTheTableWhateverTheFileIsCalled) {
  // Covers a dotted name, an extension-only name, a name without an extension, embedded double
  // quotes and an SQL keyword.
  for (const char* name :
       {"Sites.DAT", "news.sites.DAT", ".DAT", "Sites", "My \"own\" sites.DAT", "select.DAT"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    ASSERT_EQ(RunMakeSites(folder.File(name)), 0);
    TDBISAMTable t(nullptr);
    t.SetDatabaseName(folder.Path());
    t.SetTableName(name);
    ASSERT_NO_THROW(t.Open());
    EXPECT_GE(t.RecordCount(), 3);
  }
}

// The file already holds a table with one user row. The tool must report failure and leave every
// byte as it was.
TEST(MakeSites, RefusesToOverwriteAnExistingFile) {
  TempFolder folder;
  const std::string file = folder.File("Sites.DAT");
  MakeSitesTable(folder, "INSERT INTO Sites (Name) VALUES ('mine');");
  const std::string before = Contents(file);
  EXPECT_NE(RunMakeSites(file), 0);
  EXPECT_EQ(Contents(file), before);
}

// The first placement creates the table. After an edit, a second placement still succeeds but must
// keep the edited bytes instead of writing a fresh table.
TEST(MakeSites, TheBuildPlacesATableOnlyWhereNoneIs) {
  TempFolder folder;
  const std::string file = folder.File("Sites.DAT");
  ASSERT_EQ(RunPlaceSites(file), 0);
  const std::string first = Contents(file);
  EXPECT_FALSE(first.empty());
  TestConnection(file).Exec("UPDATE Sites SET Active = 0;");
  const std::string edited = Contents(file);
  EXPECT_EQ(RunPlaceSites(file), 0);
  EXPECT_EQ(Contents(file), edited);
}

}  // namespace
