#pragma once
// RAII owners of the SQLite connection and statement behind a table, and the one place where
// SQLite's result codes become the engine's exceptions. Internal to the table engine.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

// What the engine was doing when SQLite failed; it picks the error number and text.
enum class TSqliteTask { Open, Read, Write };

// Raises the EDBISAMEngineError that matches SQLite result code rc for the table tableName.
[[noreturn]] void RaiseSqliteError(int rc, sqlite3* db, const std::string& tableName, TSqliteTask task);

class TSqliteDatabase {
 public:
  TSqliteDatabase() = default;
  ~TSqliteDatabase() { Close(); }
  TSqliteDatabase(TSqliteDatabase&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  TSqliteDatabase& operator=(TSqliteDatabase&& other) noexcept;
  TSqliteDatabase(const TSqliteDatabase&) = delete;
  TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

  // Opens an existing database file for reading and writing; never creates one. A missing file
  // fails with the engine's "Invalid path or file name" error naming tableName.
  void Open(const std::string& fileName, const std::string& tableName, int busyTimeoutMs);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }
  int64_t LastInsertRowId() const;
  int Changes() const;

 private:
  sqlite3* db_ = nullptr;
};

class TSqliteStatement {
 public:
  TSqliteStatement() = default;
  // Prepares sql; failures are reported for tableName as task.
  TSqliteStatement(const TSqliteDatabase& db, std::string_view sql, const std::string& tableName,
                   TSqliteTask task);
  ~TSqliteStatement();
  TSqliteStatement(TSqliteStatement&& other) noexcept;
  TSqliteStatement& operator=(TSqliteStatement&& other) noexcept;
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  // Parameters count from 1.
  void BindNull(int index);
  void BindInt64(int index, int64_t value);
  void BindText(int index, std::string_view value);

  // True while a row is ready; false when done. Failures raise. Once done, the statement is
  // reset so that it holds no lock on the file.
  bool Step();
  void Reset();

  int64_t ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string ColumnText(int column) const;
  // A column's text, valid until the next step; false when the column is NULL. Both read the
  // column's value once and are inline: a table load calls them for every field of every record.
  bool ColumnText(int column, std::string_view& text) const {
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (p == nullptr) {
      // A null pointer stands for NULL, or for memory running out while converting the value.
      if (sqlite3_value_type(value) != SQLITE_NULL) RaiseOutOfMemory();
      return false;
    }
    text = std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)));
    return true;
  }
  // A column's integer; false when the column is NULL.
  bool ColumnInteger(int column, int64_t& value) const {
    sqlite3_value* v = sqlite3_column_value(stmt_, column);
    if (sqlite3_value_type(v) == SQLITE_NULL) return false;
    value = sqlite3_value_int64(v);
    return true;
  }

 private:
  [[noreturn]] static void RaiseOutOfMemory();

  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  std::string tableName_;
  TSqliteTask task_ = TSqliteTask::Read;
};
