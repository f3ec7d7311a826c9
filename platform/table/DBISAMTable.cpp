#include "platform/table/DBISAMTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "platform/base/Strings.h"
#include "platform/table/TableColumns.h"
#include "platform/table/TableImpl.h"
#include "platform/table/TableSql.h"

namespace {

// Long enough to ride out another program's short write, short enough that the window does not
// seem to hang when the table stays locked.
constexpr int kBusyTimeoutMs = 500;

// An empty string counts as blank too, so an empty filter text clears the expression instead of
// being parsed.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// ---- Impl ----------------------------------------------------------------------------------

TStoredValue TDBISAMTable::Impl::Value(int index) const {
  const auto i = static_cast<size_t>(index);
  // While editing or inserting, reads come from the edit buffer, so a control sees what was just
  // written before it is posted. A closed table or an empty view reads as the null value.
  if (state == dsEdit || state == dsInsert) return ViewOf(buffer.values[i]);
  if (state == dsInactive || view.empty()) return {};
  return rows.Values(view[cur])[i];
}

void TDBISAMTable::Impl::Write(TField* field, TFieldValue value) {
  // Only a record in editing takes values. The changed flag set below is what PostRecord later
  // reads to choose the columns it writes.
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
  // Example: folder "data" and name "t.dat" give "data/t.dat", then "./data/t.dat". An empty
  // folder and name "t" give "./t". Folder "/srv/" keeps its slash and gives "/srv/t".
  std::string folder = table_->databaseName_;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string path = folder + table_->tableName_;
  // SQLite could read a relative name that starts with "file:" as a URI.
  if (path.empty() || path[0] != '/') path.insert(0, "./");
  return path;
}

void TDBISAMTable::Impl::CheckActive() const {
  if (state == dsInactive) DatabaseError(SDataSetClosed, table_);
}

// Gives the store index of the current record, not its position in the view. On an empty view it
// returns false and leaves row untouched.
bool TDBISAMTable::Impl::CurrentRow(size_t& row) const {
  if (view.empty()) return false;
  row = view[cur];
  return true;
}

void TDBISAMTable::Impl::OpenTable() {
  const std::string& name = table_->tableName_;
  const std::string file = FileName();
  struct stat st {};
  // A missing name, a missing file or a path that is not a regular file all fail here with
  // DBISAM_OPENFILE, before any open is tried.
  if (name.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EDBISAMEngineError(DBISAM_OPENFILE, Format(SInvalidTableName, name.c_str()));
  try {
    db.Open(file, name, kBusyTimeoutMs);
    // The table keeps every record in memory itself, so SQLite's own cache of the file's pages
    // would only hold them a second time, in memory that a large table spends time to fill.
    TSqliteStatement(db, "PRAGMA cache_size = -64", name, TSqliteTask::Open).Step();
    innerName = InnerTableName(name);
    std::vector<std::string> names;
    // Fields are made in column order, so a field's index is also its slot in types and in the
    // edit buffer. Load reads column 0 as the key, and ReadColumns reads field i from column i+1.
    for (const TTableColumn& c : ReadTableColumns(db, innerName, name)) {
      fields.push_back(
          std::make_unique<TField>(table_, static_cast<int>(fields.size()), c.name, c.type, c.size));
      types.push_back(c.type);
      names.push_back(c.name);
    }
    const std::string select = SelectText(innerName, names);
    selectOne = TSqliteStatement(db, select + " WHERE _rowid_ = ?1", name, TSqliteTask::Read);
    selectAll = TSqliteStatement(db, select + " ORDER BY _rowid_", name, TSqliteTask::Read);
    selectFirst = TSqliteStatement(db, select + " ORDER BY _rowid_ LIMIT 1", name, TSqliteTask::Read);
    dataVersion = TSqliteStatement(db, "PRAGMA data_version", name, TSqliteTask::Read);
    // Names in the filter can be resolved only now that the fields exist. With the filter on,
    // every record is read at once because the view must test them all. Unfiltered, only the first
    // record is read.
    if (expr) ResolveFilter(expr.get());
    Load(!(table_->filtered_ && expr));
  } catch (...) {
    // Releases whatever was opened so far and rethrows. State is still dsInactive here, so
    // CloseTable sends no ActiveChanged.
    CloseTable();
    throw;
  }
  state = dsBrowse;
  RebuildView();
  PositionAt(0);
  Notify([](TDataSetObserver* o) { o->ActiveChanged(); });
}

void TDBISAMTable::Impl::CloseTable() {
  // State drops to dsInactive first, and DropEdit discards a pending edit without posting it. The
  // statements are released before the connection closes. rowsComplete turns true so that
  // CompleteRows does nothing on a closed table.
  const bool wasOpen = state != dsInactive;
  state = dsInactive;
  DropEdit();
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
  // String fields are read as text and every other type as an integer. A column whose read returns
  // false is passed on as null. The generic put lets both ReadRecord overloads share this walk.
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
  // String values pass through store.Keep before they are stored; other values are stored as they
  // come.
  TStoredValue* values = store.Values(r);
  ReadColumns(stmt, [&](size_t i, auto value) {
    if constexpr (std::is_same_v<decltype(value), std::string_view>)
      values[i] = store.Keep(value);
    else
      values[i] = value;
  });
}

void TDBISAMTable::Impl::ReadRecord(const TSqliteStatement& stmt, TTableRecord& record) const {
  // This overload copies text into std::string, so the record owns its values independently of the
  // statement. PostRecord uses it for its read-back.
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
  // The new records are built in a separate store, so a failure part way leaves rows as they were.
  // The statement is reset so its next run starts from the first row again.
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

void TDBISAMTable::Impl::Reload(const std::vector<TTableRecord>& kept) {
  // Remembers the current record's key and puts the kept records back over what was read. It then
  // returns to that key, or to the next visible key after it when that record is gone.
  size_t row = 0;
  const int64_t rowId = CurrentRow(row) ? rows.RowId(row) : 0;
  Load();
  for (const TTableRecord& record : kept) rows.Store(record);
  RebuildView();
  PositionAt(rowId);
}

void TDBISAMTable::Impl::CompleteRows() {
  if (rowsComplete) return;
  // The records read so far (the first one) are what the user was shown: they stay as they were
  // read, even when another program has changed or deleted them since, so that whatever acts on
  // the record shown acts on that record by its key, and a move goes on from its place.
  std::vector<TTableRecord> shown;
  for (size_t r = 0; r < rows.Count(); ++r) shown.push_back(RecordAt(r));
  // The version comes from the load that read the shown record, not from the reload below.
  const int64_t openedVersion = loadedVersion;
  Reload(shown);
  // Should the file have changed since the records shown were read, they may be out of date:
  // the next refresh reads them again.
  loadedVersion = openedVersion;
}

TTableRecord TDBISAMTable::Impl::RecordAt(size_t r) const {
  TTableRecord record;
  record.rowId = rows.RowId(r);
  for (size_t i = 0; i < fields.size(); ++i) record.values.push_back(CopyOf(rows.Values(r)[i]));
  return record;
}

void TDBISAMTable::Impl::ResolveFilter(TFilterExpression* expression) {
  // The expression looks names up through FieldByName, so a name that is not a field raises "Field
  // not found".
  expression->Resolve([this](const std::string& n) { return table_->FieldByName(n); });
}

void TDBISAMTable::Impl::RebuildView() {
  // The view lists store indexes in store order. PositionAt's binary search needs their keys to
  // rise along the view.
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
  // Lands on the first visible record whose key is not below rowId, or on the last one when every
  // key is lower. Example: keys 3, 5, 9 and rowId 6 give cur 2. rowId 12 also gives cur 2. rowId 0
  // gives cur 0 with bof true, since 0 <= 3.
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

bool TDBISAMTable::Impl::FindFrom(size_t position) {
  // When nothing matches, cur, bof and eof stay as they were and no observer is told. FindNext
  // from the last record starts past the end and returns false.
  for (size_t p = position; p < view.size(); ++p) {
    if (Satisfies(p)) {
      cur = p;
      bof = eof = false;
      NotifyScrolled();
      return true;
    }
  }
  return false;
}

void TDBISAMTable::Impl::EnterState(TDataSetState s) {
  // Observers hear EditingChanged only on a real change of state.
  if (state == s) return;
  state = s;
  Notify([](TDataSetObserver* o) { o->EditingChanged(); });
}

void TDBISAMTable::Impl::DropEdit() {
  buffer = {};
  changed.clear();
  modified = false;
}

void TDBISAMTable::Impl::PostRecord() {
  const std::string& name = table_->tableName_;
  std::vector<size_t> written;
  std::vector<std::string> names;
  for (size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) {
      written.push_back(i);
      names.push_back(fields[i]->FieldName());
    }
  }
  // An edit that changed no field just returns to browse without writing. An insert with no
  // written field still writes, through InsertText with no names.
  if (state == dsEdit && written.empty()) {
    DropEdit();
    EnterState(dsBrowse);
    return;
  }
  const std::string sql = state == dsEdit ? UpdateText(innerName, names) : InsertText(innerName, names);
  TSqliteStatement write(db, sql, name, TSqliteTask::Write);
  // Parameters are numbered from 1 in field order. Example: fields 0 and 2 changed bind ?1 and ?2,
  // and an update binds the key as ?3.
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
  // No changed row means no record has that key any more. The throw comes before any change in
  // memory, so the buffer, the flags and the state stay as they were typed.
  if (state == dsEdit && db.Changes() == 0)
    throw EDBISAMEngineError(
        DBISAM_RECORDGONE,
        Format("The record being edited in table '%s' was deleted by another program", name.c_str()));
  const int64_t rowId = state == dsEdit ? buffer.rowId : db.LastInsertRowId();

  // The record is written: from here on nothing may fail, or a second post would write it
  // twice. Read it back for the key and any default value the file filled in; should another
  // program lock the file just now, keep what was written, with the key.
  TTableRecord stored = buffer;
  stored.rowId = rowId;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Auto-increment fields take the key, so the record in memory shows it even when the read-back
    // below fails.
    if (fields[i]->DataType() == ftAutoInc) stored.values[i] = rowId;
  }
  try {
    selectOne.BindInt64(1, rowId);
    // The read-back replaces the built values with what the file holds, defaults included. A
    // database error here is swallowed and the built record is kept.
    if (selectOne.Step()) {
      ReadRecord(selectOne, stored);
      selectOne.Reset();
    }
  } catch (const EDatabaseError&) {
    selectOne.Reset();
  }
  rows.Store(stored);
  DropEdit();
  RebuildView();
  // Goes to the posted record. When the filter hides it, this goes to the next visible record by
  // key instead.
  PositionAt(rowId);
  EnterState(dsBrowse);
}

void TDBISAMTable::Impl::DeleteRecord(size_t row) {
  const std::string& name = table_->tableName_;
  const int64_t rowId = rows.RowId(row);
  TSqliteStatement remove(db, DeleteText(innerName), name, TSqliteTask::Write);
  remove.BindInt64(1, rowId);
  remove.Step();
  // The record stays in memory when no row was deleted, so the cursor is not moved.
  if (db.Changes() == 0)
    throw EDBISAMEngineError(
        DBISAM_RECORDGONE,
        Format("The record to delete in table '%s' was deleted by another program", name.c_str()));
  rows.Erase(row);
  RebuildView();
  // The deleted key is gone, so this lands on the record that followed it, or on the last record
  // when it was the last.
  PositionAt(rowId);
}

// ---- TDBISAMTable --------------------------------------------------------------------------

TDBISAMTable::TDBISAMTable(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>(this)) {}

TDBISAMTable::~TDBISAMTable() {
  // CloseTable tells observers ActiveChanged when the table was open, before they hear
  // DataSetDestroying.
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
  // The text is parsed into a local first, so a text that fails to parse leaves filter_ and expr
  // as they were. With Filtered off, the new expression only affects FindFirst and FindNext.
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
    impl_->NotifyChanged();
  }
}

void TDBISAMTable::SetFiltered(bool value) {
  if (!Active()) {
    filtered_ = value;
    return;
  }
  CheckBrowseMode();
  // Completing the rows first makes the rebuilt view cover the whole table. While closed, only the
  // flag is stored and OpenTable applies it.
  impl_->CompleteRows();
  filtered_ = value;
  impl_->RebuildView();
  impl_->PositionAt(0);
  impl_->NotifyChanged();
}

TDataSetState TDBISAMTable::State() const { return impl_->state; }
bool TDBISAMTable::Modified() const { return impl_->modified; }

void TDBISAMTable::Refresh() {
  CheckBrowseMode();
  Impl& d = *impl_;
  // Our own writes are in memory already; only another connection's commit calls for a read.
  if (!d.rowsComplete || d.ReadDataVersion() != d.loadedVersion) d.Reload();
  d.NotifyChanged();
}

bool TDBISAMTable::FindFirst() {
  CheckBrowseMode();
  impl_->CompleteRows();
  return impl_->FindFrom(0);
}

bool TDBISAMTable::FindNext() {
  CheckBrowseMode();
  impl_->CompleteRows();
  return impl_->FindFrom(impl_->cur + 1);
}

void TDBISAMTable::First() {
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  d.cur = 0;
  d.bof = true;
  d.eof = d.view.empty();
  d.NotifyScrolled();
}

// The move completes a pending edit first. eof turns true even though the cursor stands on a
// record; bof turns true only on an empty view.
void TDBISAMTable::Last() {
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  d.cur = d.view.empty() ? 0 : d.view.size() - 1;
  d.eof = true;
  d.bof = d.view.empty();
  d.NotifyScrolled();
}

void TDBISAMTable::Next() {
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  // At the last record the cursor stays put and only eof turns true. Prior mirrors this with bof
  // at the first record.
  if (d.cur + 1 < d.view.size()) {
    ++d.cur;
    d.bof = false;
  } else {
    d.eof = true;
  }
  d.NotifyScrolled();
}

void TDBISAMTable::Prior() {
  CheckBrowseMode();
  Impl& d = *impl_;
  d.CompleteRows();
  if (d.cur > 0 && !d.view.empty()) {
    --d.cur;
    d.eof = false;
  } else {
    d.bof = true;
  }
  d.NotifyScrolled();
}

bool TDBISAMTable::Bof() const { return impl_->bof; }
bool TDBISAMTable::Eof() const { return impl_->eof; }
// A pending insert counts as a record even when no stored record is visible.
bool TDBISAMTable::IsEmpty() const { return impl_->view.empty() && impl_->state != dsInsert; }
int TDBISAMTable::RecordCount() const {
  // Completes the rows first, so the count covers the whole table rather than just the first
  // record read.
  if (Active()) impl_->CompleteRows();
  return static_cast<int>(impl_->view.size());
}

void TDBISAMTable::Edit() {
  Impl& d = *impl_;
  d.CheckActive();
  // Unlike the moves, Edit does not complete a pending edit: a second Edit, or Edit during an
  // insert, changes nothing. The buffer starts as a copy of the current record, with its key.
  if (d.state == dsEdit || d.state == dsInsert) return;
  size_t row = 0;
  if (!d.CurrentRow(row)) {
    Insert();
    return;
  }
  d.buffer = d.RecordAt(row);
  d.changed.assign(d.fields.size(), false);
  d.modified = false;
  d.EnterState(dsEdit);
}

void TDBISAMTable::Insert() {
  CheckBrowseMode();
  Impl& d = *impl_;
  // Every value of the new buffer starts null and no flag is set. A move before any write
  // therefore finds it unmodified and drops it.
  d.DropEdit();
  d.buffer.values.resize(d.fields.size());
  d.changed.assign(d.fields.size(), false);
  d.EnterState(dsInsert);
  d.NotifyChanged();
}

void TDBISAMTable::Post() {
  Impl& d = *impl_;
  d.CheckActive();
  if (d.state != dsEdit && d.state != dsInsert) return;
  // Controls write their pending text into the fields before the buffer is posted. When PostRecord
  // throws, NotifyChanged is skipped and the record stays in editing.
  d.Notify([](TDataSetObserver* o) { o->UpdateRecord(); });
  d.PostRecord();
  d.NotifyChanged();
}

void TDBISAMTable::Cancel() {
  Impl& d = *impl_;
  if (d.state != dsEdit && d.state != dsInsert) return;
  d.DropEdit();
  d.EnterState(dsBrowse);
  d.NotifyChanged();
}

void TDBISAMTable::Delete() {
  Impl& d = *impl_;
  d.CheckActive();
  if (d.state == dsInsert) {
    Cancel();
    return;
  }
  // The rows are completed before the row index is taken, because CompleteRows rebuilds the store.
  // Cancel then drops an edit of this same record without posting it.
  d.CompleteRows();
  size_t row = 0;
  if (!d.CurrentRow(row)) DatabaseError(SDataSetEmpty, this);
  Cancel();
  d.DeleteRecord(row);
  d.NotifyChanged();
}

void TDBISAMTable::CheckBrowseMode() {
  Impl& d = *impl_;
  d.CheckActive();
  if (d.state != dsEdit && d.state != dsInsert) return;
  d.Notify([](TDataSetObserver* o) { o->UpdateRecord(); });
  // modified is set by any Write that changed a value, including writes that UpdateRecord just
  // caused.
  if (d.modified) {
    d.PostRecord();
    d.NotifyChanged();
  } else {
    Cancel();
  }
}

int TDBISAMTable::FieldCount() const { return static_cast<int>(impl_->fields.size()); }

TField* TDBISAMTable::Fields(int index) const {
  // An out of range index raises EListError rather than a database error.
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
  // Adding an observer twice keeps one entry. Removing erases every copy and ignores an observer
  // that was never added.
  if (std::find(impl_->observers.begin(), impl_->observers.end(), observer) == impl_->observers.end())
    impl_->observers.push_back(observer);
}

void TDBISAMTable::RemoveObserver(TDataSetObserver* observer) {
  auto& list = impl_->observers;
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}
