#pragma once
// The inside of TDBISAMTable: the open connection, the records read from the file, the visible
// records and the record in editing. Internal to the table engine.

#include <memory>
#include <string>
#include <vector>

#include "platform/table/DBISAMTable.h"
#include "platform/table/FieldValue.h"
#include "platform/table/FilterExpression.h"
#include "platform/table/Sqlite.h"
#include "platform/table/TableNames.h"

class TDBISAMTable::Impl {
 public:
  explicit Impl(TDBISAMTable* table) : table_(table) {}

  // Connection and shape of the open table.
  TSqliteDatabase db;
  std::string innerName;  // the table inside the file
  std::vector<std::unique_ptr<TField>> fields;
  // The fields' types in their order, beside the fields themselves: looked up for every field
  // of every record read.
  std::vector<TFieldType> types;
  TSqliteStatement selectAll;
  TSqliteStatement selectFirst;
  TSqliteStatement selectOne;
  TSqliteStatement dataVersion;
  // The file's version when the records in memory were read; another program's commit changes it.
  int64_t loadedVersion = -1;

  // Every record of the file in the default order, and the positions (into rows) of the
  // visible ones. A table opened without a filter reads its first record only, which is all
  // that the controls on it show until something moves or counts (the Options dialog's table
  // opens at start-up, usually to be used much later or never); rowsComplete tells. Whatever
  // moves, counts, filters, finds or deletes reads the rest first (CompleteRows); editing and
  // posting need only the records in memory.
  TRecordStore rows;
  bool rowsComplete = true;
  std::vector<size_t> view;
  size_t cur = 0;
  bool bof = true;
  bool eof = true;

  TDataSetState state = dsInactive;
  TTableRecord buffer;  // the record in editing or being inserted
  std::vector<bool> changed;
  bool modified = false;

  // Parsed from the table's Filter; resolved against the fields while the table is open.
  std::unique_ptr<TFilterExpression> expr;

  std::vector<TDataSetObserver*> observers;

  // The current record's value of a field: the edit buffer while editing, NULL without a record.
  TStoredValue Value(int index) const;
  // Writes a field of the record in editing and tells the observers.
  void Write(TField* field, TFieldValue value);

  void OpenTable();
  void CloseTable();
  void CheckActive() const;
  // Reads every record afresh, or only the first one; the records in memory stay as they were
  // when it fails.
  void Load(bool firstOnly = false);
  // Reads every record afresh, puts the kept records back in their place by key (in place of the
  // file's), and stays on the same record (or the next one when it is gone).
  void Reload(const std::vector<TTableRecord>& kept = {});
  // Reads the rest of the records when only the first one was read, keeping the records read
  // before as they were read and the table on the same record.
  void CompleteRows();
  int64_t ReadDataVersion();
  // Reads the statement's row (key, then the fields in order) into the store's record r, or
  // into record.
  void ReadRecord(const TSqliteStatement& stmt, TRecordStore& store, size_t r) const;
  void ReadRecord(const TSqliteStatement& stmt, TTableRecord& record) const;
  template <typename Put>
  void ReadColumns(const TSqliteStatement& stmt, Put put) const;
  // The record at position r of rows, as a record apart from the table.
  TTableRecord RecordAt(size_t r) const;
  void ResolveFilter(TFilterExpression* expression);
  void RebuildView();
  // Whether the visible record at position satisfies the filter expression.
  bool Satisfies(size_t position) const;
  // Moves to the first visible record from position on that satisfies the filter expression;
  // false, without moving, when there is none.
  bool FindFrom(size_t position);
  // Stands on the first visible record whose key is rowId or the next one after it.
  void PositionAt(int64_t rowId);
  // The position in rows of the current record; false without one.
  bool CurrentRow(size_t& row) const;
  // Forgets the record in editing and what was written to it.
  void DropEdit();
  // Writes the buffer and leaves editing; raises (still editing) when the file refuses.
  void PostRecord();
  // Deletes the current record from the file and the records; raises, deleting nothing, when
  // the file no longer holds it.
  void DeleteRecord(size_t row);
  void EnterState(TDataSetState state);
  std::string FileName() const;

  template <typename F>
  void Notify(F f) {
    if (observers.empty()) return;
    const auto copy = observers;
    for (TDataSetObserver* o : copy) {
      // An observer removed by an earlier one in this round is not called.
      for (TDataSetObserver* live : observers) {
        if (live == o) {
          f(o);
          break;
        }
      }
    }
  }
  void NotifyChanged() {
    Notify([](TDataSetObserver* o) { o->DataSetChanged(); });
  }
  void NotifyScrolled() {
    Notify([](TDataSetObserver* o) { o->DataSetScrolled(); });
  }

  TDBISAMTable* table_;
};
