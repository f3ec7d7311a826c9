/*
 * Wraps the SQLite connection and prepared statement in move-only owners, so that each handle is
 * closed or finalized once, and routes failures from open, prepare and step through
 * RaiseSqliteError. That function chooses the engine error from SQLite's primary result code and
 * from the task being done. A statement keeps the raw connection handle it was prepared on, so the
 * TSqliteDatabase must outlive its statements.
 */
#include "platform/table/Sqlite.h"

#include <sqlite3.h>

#include "platform/base/Strings.h"
#include "platform/table/DatabaseError.h"

// Open turns on extended result codes, so the low byte is masked off to get the primary code;
// SQLITE_BUSY_SNAPSHOT (517) gives 517 & 0xff = 5, which is SQLITE_BUSY.
void RaiseSqliteError(int rc, sqlite3* db, const std::string& tableName, TSqliteTask task) {
  // Without a connection there is no message of its own, only SQLite's generic text for the code.
  const char* detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
      // Outside Open, a CANTOPEN falls through to the generic read or write message below.
      if (task == TSqliteTask::Open)
        throw EDBISAMEngineError(DBISAM_OPENFILE, Format(SInvalidTableName, tableName.c_str()));
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw EDBISAMEngineError(DBISAM_LOCKED,
                               Format("Table '%s' is locked by another program", tableName.c_str()));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      throw EDBISAMEngineError(DBISAM_BADTABLE,
                               Format("Table '%s' is damaged or is not a table", tableName.c_str()));
    case SQLITE_NOMEM:
      throw EOutOfMemory(SOutOfMemory);
    default:
      break;
  }
  // Codes not handled above, such as a constraint failure, become a refused change during writes
  // and an unreadable table otherwise.
  if (task == TSqliteTask::Write)
    throw EDBISAMEngineError(DBISAM_WRITEREFUSED,
                             Format("Table '%s' refused the change: %s", tableName.c_str(), detail));
  throw EDBISAMEngineError(DBISAM_BADTABLE,
                           Format("Table '%s' cannot be read: %s", tableName.c_str(), detail));
}

// The connection already held is closed before taking over the other's, and the source is left
// empty so its destructor does nothing.
TSqliteDatabase& TSqliteDatabase::operator=(TSqliteDatabase&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

void TSqliteDatabase::Open(const std::string& fileName, const std::string& tableName, int busyTimeoutMs) {
  Close();
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file stays missing.
  const int rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle exists even on failure and must be closed; the message is taken first.
    try {
      RaiseSqliteError(rc, db, tableName, TSqliteTask::Open);
    } catch (...) {
      sqlite3_close(db);
      throw;
    }
  }
  db_ = db;
  // A locked file is retried for up to busyTimeoutMs before SQLite reports BUSY, which then
  // becomes DBISAM_LOCKED.
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  // Extended codes are why RaiseSqliteError and the statement constructor mask with 0xff.
  sqlite3_extended_result_codes(db_, 1);
}

void TSqliteDatabase::Close() {
  if (db_ != nullptr) {
    // sqlite3_close_v2 defers the real close until every statement on the connection is finalized,
    // rather than failing while statements remain.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

int64_t TSqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int TSqliteDatabase::Changes() const { return sqlite3_changes(db_); }

TSqliteStatement::TSqliteStatement(const TSqliteDatabase& db, std::string_view sql,
                                   const std::string& tableName, TSqliteTask task)
    : db_(db.Handle()), tableName_(tableName), task_(task) {
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // A failed prepare leaves stmt_ null or partly made; finalizing it is harmless either way, and
    // nulling it keeps the destructor from finalizing twice.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // A statement that does not prepare on a file that SQLite reads means a table of the wrong
    // shape; report it as such rather than as SQLite's text alone.
    if ((rc & 0xff) == SQLITE_ERROR)
      throw EDBISAMEngineError(DBISAM_BADTABLE, Format("Table '%s' is damaged or is not a table: %s",
                                                       tableName_.c_str(), sqlite3_errmsg(db_)));
    RaiseSqliteError(rc, db_, tableName_, task_);
  }
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(stmt_); }

TSqliteStatement::TSqliteStatement(TSqliteStatement&& other) noexcept
    : stmt_(other.stmt_), db_(other.db_), tableName_(std::move(other.tableName_)), task_(other.task_) {
  other.stmt_ = nullptr;
}

// The statement held is finalized first; the source is left empty so its destructor does nothing.
TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    db_ = other.db_;
    tableName_ = std::move(other.tableName_);
    task_ = other.task_;
    other.stmt_ = nullptr;
  }
  return *this;
}

void TSqliteStatement::BindNull(int index) { sqlite3_bind_null(stmt_, index); }
void TSqliteStatement::BindInt64(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
void TSqliteStatement::BindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may go out of scope right after
  // binding.
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

bool TSqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    // Resetting on completion releases the read lock at once instead of at the next use of the
    // statement.
    sqlite3_reset(stmt_);
    return false;
  }
  // The message is read before the reset releases the statement's lock.
  try {
    RaiseSqliteError(rc, db_, tableName_, task_);
  } catch (...) {
    sqlite3_reset(stmt_);
    throw;
  }
}

// Clearing the bindings as well sets every parameter back to NULL before the statement is reused.
void TSqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string TSqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // A NULL column reads as an empty string, the same as empty text; the two-argument overload
  // tells them apart.
  return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(size));
}

void TSqliteStatement::RaiseOutOfMemory() { throw EOutOfMemory(SOutOfMemory); }
