#pragma once
// RAII owners of the SQLite connection and statement behind a table, and the one place where
// SQLite's result codes become the engine's exceptions. Internal to the table engine.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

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

  int64_t ColumnInt64(int column) const;
  std::string ColumnText(int column) const;
  // A column's text, valid until the next step; false when the column is NULL.
  bool ColumnText(int column, std::string_view& text) const;
  // A column's integer; false when the column is NULL.
  bool ColumnInteger(int column, int64_t& value) const;

private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  std::string tableName_;
  TSqliteTask task_ = TSqliteTask::Read;
};

// sql text for an identifier: in double quotes, inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);
