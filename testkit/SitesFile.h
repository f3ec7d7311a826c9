#pragma once
// Site tables written and read the way another program would reach the file: a few statements run
// through a SQLite connection of the caller's own, not through the table engine under test.

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "testkit/TempFolder.h"

// A connection of the test's own, creating the file when needed.
class TestConnection {
 public:
  explicit TestConnection(const std::string& fileName) {
    if (sqlite3_open(fileName.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~TestConnection() { sqlite3_close(db_); }
  TestConnection(const TestConnection&) = delete;
  TestConnection& operator=(const TestConnection&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error != nullptr ? error : "sqlite3_exec failed";
      sqlite3_free(error);
      throw std::runtime_error(message + " in: " + sql);
    }
  }

  // The first column of the first row, as text ("NULL" for NULL, "" without a row).
  std::string Query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text == nullptr ? "NULL" : text;
    }
    sqlite3_finalize(stmt);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline constexpr const char* kSitesSchema =
    "CREATE TABLE \"Sites\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(10), "
    "\"URL\" VARCHAR(250), \"Update\" INTEGER, \"Active\" BOOLEAN);";

// Creates Sites.DAT in folder with the five fields, then runs the given statements on it.
inline void MakeSitesTable(const TempFolder& folder, const std::string& statements = "") {
  TestConnection c(folder.File("Sites.DAT"));
  c.Exec(kSitesSchema);
  if (!statements.empty()) c.Exec(statements);
}
