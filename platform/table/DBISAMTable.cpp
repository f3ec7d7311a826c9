#include "platform/table/DBISAMTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "platform/base/Strings.h"
#include "platform/table/TableImpl.h"

namespace {

// Long enough to ride out another program's short write, short enough that the window does not
// seem to hang when the table stays locked.
constexpr int kBusyTimeoutMs = 500;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A declared column type as the engine's field type; size is the string length when given.
TFieldType FieldTypeOf(const std::string& declared, bool isRowIdKey, int& size) {
  const std::string t = Upper(declared);
  size = 0;
  if (isRowIdKey) return ftAutoInc;
  if (t.find("BOOL") != std::string::npos) return ftBoolean;
  if (t.find("INT") != std::string::npos) return ftInteger;
  if (t.empty() || t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
      t.find("CLOB") != std::string::npos) {
    const size_t open = t.find('(');
    if (open != std::string::npos) size = std::atoi(t.c_str() + open + 1);
    return ftString;
  }
  return ftUnknown;
}

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// ---- Impl ----------------------------------------------------------------------------------

TStoredValue TDBISAMTable::Impl::Value(int index) const {
  const auto i = static_cast<size_t>(index);
  if (state == dsEdit || state == dsInsert) return ViewOf(buffer.values[i]);
  if (state == dsInactive || view.empty()) return {};
  return rows.Values(view[cur])[i];
}

void TDBISAMTable::Impl::Write(TField* field, TFieldValue value) {
  if (state != dsEdit && state != dsInsert) DatabaseError(SNotEditing, table_);
  if (field->ReadOnly()) DatabaseError(Format(SFieldReadOnly, field->FieldName().c_str()), table_);
  const auto i = static_cast<size_t>(field->Index());
  // Writing the value a field already holds is no change: a new record that controls merely
  // hand their empty text to stays unchanged and is dropped.
  if (buffer.values[i] == value) return;
  buffer.values[i] = std::move(value);
  changed[i] = true;
  modified = true;
  Notify([field](TDataSetObserver* o) { o->RecordChanged(field); });
}

std::string TDBISAMTable::Impl::FileName() const {
  std::string folder = table_->databaseName_;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string path = folder + table_->tableName_;
  // SQLite could read a relative name that starts with "file:" as a URI.
  if (path.empty() || path[0] != '/') path.insert(0, "./");
  return path;
}

std::string TDBISAMTable::Impl::InnerTableName() const { return ::InnerTableName(table_->tableName_); }

void TDBISAMTable::Impl::CheckActive() const {
  if (state == dsInactive) DatabaseError(SDataSetClosed, table_);
}

bool TDBISAMTable::Impl::CurrentRow(size_t& row) const {
  if (view.empty()) return false;
  row = view[cur];
  return true;
}

void TDBISAMTable::Impl::OpenTable() {
  const std::string& name = table_->tableName_;
  const std::string file = FileName();
  struct stat st {};
  if (name.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EDBISAMEngineError(DBISAM_OPENFILE, Format(SInvalidTableName, name.c_str()));
  try {
    db.Open(file, name, kBusyTimeoutMs);
    // The table keeps every record in memory itself, so SQLite's own cache of the file's pages
    // would only hold them a second time, in memory that a large table spends time to fill.
    TSqliteStatement(db, "PRAGMA cache_size = -64", name, TSqliteTask::Open).Step();
    const std::string inner = InnerTableName();
    sqlTable = QuoteIdentifier(inner);
    // Only a table that stores its own records will do: a view or a virtual table computes them
    // on every read, which may never end.
    {
      TSqliteStatement stored(db,
                              "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND rootpage > 0 "
                              "AND name = ?1 COLLATE NOCASE",
                              name, TSqliteTask::Open);
      stored.BindText(1, inner);
      if (!stored.Step())
        throw EDBISAMEngineError(DBISAM_BADTABLE, Format("Table '%s' is damaged or is not a table: it holds no table '%s'",
                                                         name.c_str(), inner.c_str()));
    }

    struct TColumn {
      std::string name, type;
      int pk;
    };
    std::vector<TColumn> columns;
    {
      TSqliteStatement info(db, "SELECT name, type, pk FROM pragma_table_info(?1)", name, TSqliteTask::Open);
      info.BindText(1, inner);
      while (info.Step()) columns.push_back({info.ColumnText(0), info.ColumnText(1), static_cast<int>(info.ColumnInt64(2))});
    }
    const auto keyColumns = std::count_if(columns.begin(), columns.end(), [](const TColumn& c) { return c.pk > 0; });
    std::string select = "SELECT _rowid_";
    for (size_t i = 0; i < columns.size(); ++i) {
      const TColumn& c = columns[i];
      int size = 0;
      const bool rowIdKey = c.pk == 1 && keyColumns == 1 && Upper(c.type) == "INTEGER";
      const TFieldType type = FieldTypeOf(c.type, rowIdKey, size);
      if (type == ftUnknown)
        throw EDBISAMEngineError(DBISAM_BADTABLE, Format("Table '%s' is damaged or is not a table: field '%s' has the unknown type '%s'",
                                                         name.c_str(), c.name.c_str(), c.type.c_str()));
      fields.push_back(std::make_unique<TField>(table_, static_cast<int>(i), c.name, type, size));
      types.push_back(type);
      select += ", " + QuoteIdentifier(c.name);
    }
    select += " FROM " + sqlTable;
    selectOne = TSqliteStatement(db, select + " WHERE _rowid_ = ?1", name, TSqliteTask::Read);
    selectAll = TSqliteStatement(db, select + " ORDER BY _rowid_", name, TSqliteTask::Read);
    selectFirst = TSqliteStatement(db, select + " ORDER BY _rowid_ LIMIT 1", name, TSqliteTask::Read);
    dataVersion = TSqliteStatement(db, "PRAGMA data_version", name, TSqliteTask::Read);
    if (expr) ResolveFilter(expr.get());
    Load(!(table_->filtered_ && expr));
  } catch (...) {
    CloseTable();
    throw;
  }
  state = dsBrowse;
  RebuildView();
  PositionAt(0);
  Notify([](TDataSetObserver* o) { o->ActiveChanged(); });
}

void TDBISAMTable::Impl::CloseTable() {
  const bool wasOpen = state != dsInactive;
  state = dsInactive;
  buffer = {};
  changed.clear();
  modified = false;
  rows = TRecordStore();
  rowsComplete = true;
  view.clear();
  cur = 0;
  bof = eof = true;
  selectAll = {};
  selectFirst = {};
  selectOne = {};
  dataVersion = {};
  loadedVersion = -1;
  fields.clear();
  types.clear();
  db.Close();
  if (wasOpen) Notify([](TDataSetObserver* o) { o->ActiveChanged(); });
}

int64_t TDBISAMTable::Impl::ReadDataVersion() {
  int64_t version = -1;
  if (dataVersion.Step()) version = dataVersion.ColumnInt64(0);
  dataVersion.Reset();
  return version;
}

template <typename Put>
void TDBISAMTable::Impl::ReadColumns(const TSqliteStatement& stmt, Put put) const {
  for (size_t i = 0; i < types.size(); ++i) {
    const int column = static_cast<int>(i) + 1;  // after the key
    std::string_view text;
    int64_t number = 0;
    if (types[i] == ftString) {
      if (stmt.ColumnText(column, text))
        put(i, text);
      else
        put(i, std::monostate{});
    } else if (stmt.ColumnInteger(column, number)) {
      put(i, number);
    } else {
      put(i, std::monostate{});
    }
  }
}

void TDBISAMTable::Impl::ReadRecord(const TSqliteStatement& stmt, TRecordStore& store, size_t r) const {
  TStoredValue* values = store.Values(r);
  ReadColumns(stmt, [&](size_t i, auto value) {
    if constexpr (std::is_same_v<decltype(value), std::string_view>)
      values[i] = store.Keep(value);
    else
      values[i] = value;
  });
}

void TDBISAMTable::Impl::ReadRecord(const TSqliteStatement& stmt, TTableRecord& record) const {
  ReadColumns(stmt, [&](size_t i, auto value) {
    if constexpr (std::is_same_v<decltype(value), std::string_view>)
      record.values[i] = std::string(value);
    else
      record.values[i] = value;
  });
}

void TDBISAMTable::Impl::Load(bool firstOnly) {
  // The version is read before the records: a change that slips in between makes the next
  // refresh read once more, never miss a change.
  const int64_t version = ReadDataVersion();
  TSqliteStatement& select = firstOnly ? selectFirst : selectAll;
  TRecordStore fresh(fields.size());
  fresh.Reserve(rows.Count());
  try {
    while (select.Step()) {
      fresh.Append(select.ColumnInt64(0));
      ReadRecord(select, fresh, fresh.Count() - 1);
    }
  } catch (...) {
    select.Reset();
    throw;
  }
  rows = std::move(fresh);
  // A table without records has nothing more to read.
  rowsComplete = !firstOnly || rows.Count() == 0;
  loadedVersion = version;
}

void TDBISAMTable::Impl::Reload() {
  size_t row = 0;
  const int64_t rowId = CurrentRow(row) ? rows.RowId(row) : 0;
  Load();
  RebuildView();
  PositionAt(rowId);
}

void TDBISAMTable::Impl::CompleteRows() {
  if (!rowsComplete) Reload();
}

void TDBISAMTable::Impl::ResolveFilter(TFilterExpression* expression) {
  expression->Resolve([this](const std::string& n) { return table_->FieldByName(n); });
}

void TDBISAMTable::Impl::RebuildView() {
  view.clear();
  view.reserve(rows.Count());
  const bool filtering = table_->filtered_ && expr;
  for (size_t i = 0; i < rows.Count(); ++i) {
    if (!filtering || expr->Matches(rows.Values(i))) view.push_back(i);
  }
}

bool TDBISAMTable::Impl::Satisfies(size_t position) const {
  // With the filter on, every visible record satisfies it already.
  return !expr || table_->filtered_ || expr->Matches(rows.Values(view[position]));
}

void TDBISAMTable::Impl::PositionAt(int64_t rowId) {
  bof = eof = view.empty();
  if (view.empty()) {
    cur = 0;
    return;
  }
  auto it = std::partition_point(view.begin(), view.end(), [&](size_t i) { return rows.RowId(i) < rowId; });
  if (it == view.end()) --it;
  cur = static_cast<size_t>(it - view.begin());
  bof = cur == 0 && rowId <= rows.RowId(view[0]);
}

void TDBISAMTable::Impl::EnterState(TDataSetState s) {
  if (state == s) return;
  state = s;
  Notify([](TDataSetObserver* o) { o->EditingChanged(); });
}

void TDBISAMTable::Impl::PostRecord() {
  const std::string& name = table_->tableName_;
  std::string sql;
  std::vector<size_t> written;
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) written.push_back(i);
  }
  if (state == dsEdit) {
    if (written.empty()) {
      buffer = {};
      changed.clear();
      modified = false;
      EnterState(dsBrowse);
      return;
    }
    sql = "UPDATE " + sqlTable + " SET ";
    for (size_t k = 0; k < written.size(); ++k) {
      if (k > 0) sql += ", ";
      sql += QuoteIdentifier(fields[written[k]]->FieldName()) + " = ?" + std::to_string(k + 1);
    }
    sql += " WHERE _rowid_ = ?" + std::to_string(written.size() + 1);
  } else if (written.empty()) {
    sql = "INSERT INTO " + sqlTable + " DEFAULT VALUES";
  } else {
    std::string names, params;
    for (size_t k = 0; k < written.size(); ++k) {
      if (k > 0) names += ", ", params += ", ";
      names += QuoteIdentifier(fields[written[k]]->FieldName());
      params += "?" + std::to_string(k + 1);
    }
    sql = "INSERT INTO " + sqlTable + " (" + names + ") VALUES (" + params + ")";
  }
  TSqliteStatement write(db, sql, name, TSqliteTask::Write);
  for (size_t k = 0; k < written.size(); ++k) {
    const int p = static_cast<int>(k) + 1;
    const TFieldValue& v = buffer.values[written[k]];
    if (const auto* s = std::get_if<std::string>(&v))
      write.BindText(p, *s);
    else if (const auto* n = std::get_if<int64_t>(&v))
      write.BindInt64(p, *n);
    else
      write.BindNull(p);
  }
  if (state == dsEdit) write.BindInt64(static_cast<int>(written.size()) + 1, buffer.rowId);
  write.Step();
  if (state == dsEdit && db.Changes() == 0)
    throw EDBISAMEngineError(DBISAM_RECORDGONE,
                             Format("The record being edited in table '%s' was deleted by another program", name.c_str()));
  const int64_t rowId = state == dsEdit ? buffer.rowId : db.LastInsertRowId();

  // The record is written: from here on nothing may fail, or a second post would write it
  // twice. Read it back for the key and any default value the file filled in; should another
  // program lock the file just now, keep what was written, with the key.
  TTableRecord stored = buffer;
  stored.rowId = rowId;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i]->DataType() == ftAutoInc) stored.values[i] = rowId;
  }
  try {
    selectOne.BindInt64(1, rowId);
    if (selectOne.Step()) {
      ReadRecord(selectOne, stored);
      selectOne.Reset();
    }
  } catch (const EDatabaseError&) {
    selectOne.Reset();
  }
  rows.Store(stored);
  buffer = {};
  changed.clear();
  modified = false;
  RebuildView();
  PositionAt(rowId);
  EnterState(dsBrowse);
}

// ---- TDBISAMTable --------------------------------------------------------------------------

TDBISAMTable::TDBISAMTable(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>(this)) {}

TDBISAMTable::~TDBISAMTable() {
  impl_->CloseTable();
  impl_->Notify([](TDataSetObserver* o) { o->DataSetDestroying(); });
}

void TDBISAMTable::SetDatabaseName(const std::string& value) {
  if (Active()) DatabaseError(SDataSetOpen, this);
  databaseName_ = value;
}

void TDBISAMTable::SetTableName(const std::string& value) {
  if (Active()) DatabaseError(SDataSetOpen, this);
  tableName_ = value;
}

bool TDBISAMTable::Active() const { return impl_->state != dsInactive; }

void TDBISAMTable::SetActive(bool value) {
  if (value == Active()) return;
  if (value)
    impl_->OpenTable();
  else
    impl_->CloseTable();
}

void TDBISAMTable::SetFilter(const std::string& value) {
  if (Active()) CheckBrowseMode();
  std::unique_ptr<TFilterExpression> expression;
  if (!IsBlank(value)) {
    expression = std::make_unique<TFilterExpression>(value);
    if (Active()) impl_->ResolveFilter(expression.get());
  }
  filter_ = value;
  impl_->expr = std::move(expression);
  if (Active() && filtered_) {
    impl_->CompleteRows();
    impl_->RebuildView();
    impl_->PositionAt(0);
    impl_->Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
  }
}

void TDBISAMTable::SetFiltered(bool value) {
  if (!Active()) {
    filtered_ = value;
    return;
  }
  CheckBrowseMode();
  impl_->CompleteRows();
  filtered_ = value;
  impl_->RebuildView();
  impl_->PositionAt(0);
  impl_->Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

TDataSetState TDBISAMTable::State() const { return impl_->state; }
bool TDBISAMTable::Modified() const { return impl_->modified; }

void TDBISAMTable::Refresh() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  // Our own writes are in memory already; only another connection's commit calls for a read.
  if (!d.rowsComplete || d.ReadDataVersion() != d.loadedVersion) d.Reload();
  d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

bool TDBISAMTable::Impl::FindFrom(size_t position) {
  for (size_t p = position; p < view.size(); ++p) {
    if (Satisfies(p)) {
      cur = p;
      bof = eof = false;
      Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
      return true;
    }
  }
  return false;
}

bool TDBISAMTable::FindFirst() {
  impl_->CheckActive();
  CheckBrowseMode();
  impl_->CompleteRows();
  return impl_->FindFrom(0);
}

bool TDBISAMTable::FindNext() {
  impl_->CheckActive();
  CheckBrowseMode();
  impl_->CompleteRows();
  return impl_->FindFrom(impl_->cur + 1);
}

void TDBISAMTable::First() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  d.cur = 0;
  d.bof = true;
  d.eof = d.view.empty();
  d.Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
}

void TDBISAMTable::Last() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  d.cur = d.view.empty() ? 0 : d.view.size() - 1;
  d.eof = true;
  d.bof = d.view.empty();
  d.Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
}

void TDBISAMTable::Next() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  if (d.cur + 1 < d.view.size()) {
    ++d.cur;
    d.bof = false;
  } else {
    d.eof = true;
  }
  d.Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
}

void TDBISAMTable::Prior() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  if (d.cur > 0 && !d.view.empty()) {
    --d.cur;
    d.eof = false;
  } else {
    d.bof = true;
  }
  d.Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
}

bool TDBISAMTable::Bof() const { return impl_->bof; }
bool TDBISAMTable::Eof() const { return impl_->eof; }
bool TDBISAMTable::IsEmpty() const { return impl_->view.empty() && impl_->state != dsInsert; }
int TDBISAMTable::RecordCount() const {
  if (Active()) impl_->CompleteRows();
  return static_cast<int>(impl_->view.size());
}

void TDBISAMTable::Edit() {
  impl_->CheckActive();
  Impl& d = *impl_;
  if (d.state == dsEdit || d.state == dsInsert) return;
  size_t row = 0;
  if (!d.CurrentRow(row)) {
    Insert();
    return;
  }
  d.buffer.rowId = d.rows.RowId(row);
  d.buffer.values.clear();
  for (size_t i = 0; i < d.fields.size(); ++i) d.buffer.values.push_back(CopyOf(d.rows.Values(row)[i]));
  d.changed.assign(d.fields.size(), false);
  d.modified = false;
  d.EnterState(dsEdit);
}

void TDBISAMTable::Insert() {
  impl_->CheckActive();
  CheckBrowseMode();
  Impl& d = *impl_;
  d.buffer = {};
  d.buffer.values.resize(d.fields.size());
  d.changed.assign(d.fields.size(), false);
  d.modified = false;
  d.EnterState(dsInsert);
  d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

void TDBISAMTable::Post() {
  impl_->CheckActive();
  Impl& d = *impl_;
  if (d.state != dsEdit && d.state != dsInsert) return;
  d.Notify([](TDataSetObserver* o) { o->UpdateRecord(); });
  d.PostRecord();
  d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

void TDBISAMTable::Cancel() {
  Impl& d = *impl_;
  if (d.state != dsEdit && d.state != dsInsert) return;
  d.buffer = {};
  d.changed.clear();
  d.modified = false;
  d.EnterState(dsBrowse);
  d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

void TDBISAMTable::Delete() {
  impl_->CheckActive();
  Impl& d = *impl_;
  if (d.state == dsInsert) {
    Cancel();
    return;
  }
  d.CompleteRows();
  size_t row = 0;
  if (!d.CurrentRow(row)) DatabaseError(SDataSetEmpty, this);
  Cancel();
  const int64_t rowId = d.rows.RowId(row);
  TSqliteStatement remove(d.db, "DELETE FROM " + d.sqlTable + " WHERE _rowid_ = ?1", tableName_, TSqliteTask::Write);
  remove.BindInt64(1, rowId);
  remove.Step();
  d.rows.Erase(row);
  d.RebuildView();
  d.PositionAt(rowId);
  d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
}

void TDBISAMTable::CheckBrowseMode() {
  impl_->CheckActive();
  Impl& d = *impl_;
  if (d.state != dsEdit && d.state != dsInsert) return;
  d.Notify([](TDataSetObserver* o) { o->UpdateRecord(); });
  if (d.modified) {
    d.PostRecord();
    d.Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
  } else {
    Cancel();
  }
}

int TDBISAMTable::FieldCount() const { return static_cast<int>(impl_->fields.size()); }

TField* TDBISAMTable::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EListError(Format(SListIndexError, index));
  return impl_->fields[static_cast<size_t>(index)].get();
}

TField* TDBISAMTable::FindField(const std::string& fieldName) const {
  // The exact spelling first: the loads look fields up for every record, and the locale-aware
  // comparison costs more than the rest of a record's load.
  for (const auto& f : impl_->fields) {
    if (f->FieldName() == fieldName) return f.get();
  }
  for (const auto& f : impl_->fields) {
    if (AnsiSameText(f->FieldName(), fieldName)) return f.get();
  }
  return nullptr;
}

TField* TDBISAMTable::FieldByName(const std::string& fieldName) const {
  TField* field = FindField(fieldName);
  if (field == nullptr) DatabaseError(Format(SFieldNotFound, fieldName.c_str()), this);
  return field;
}

void TDBISAMTable::AddObserver(TDataSetObserver* observer) {
  if (std::find(impl_->observers.begin(), impl_->observers.end(), observer) == impl_->observers.end())
    impl_->observers.push_back(observer);
}

void TDBISAMTable::RemoveObserver(TDataSetObserver* observer) {
  auto& list = impl_->observers;
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}
