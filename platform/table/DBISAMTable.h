#pragma once
// A table of the site engine: one table file in a folder, read into memory when it opens (an
// unfiltered table reads its first record then and the rest when it first moves, counts,
// filters, refreshes or writes) and written through record by record. Other programs may have
// the same file open; the file's own locking decides who may read and write, with a short wait
// when it is busy.
//
// The table stands on one current record at a time, in the table's default order (by the
// auto-increment key). With Filtered on, only the records that satisfy Filter are visible.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/table/DatabaseError.h"
#include "platform/table/Field.h"

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What data-aware controls hear from a table. Every hook has an empty default.
class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  // The table opened or closed: fields were created or freed.
  virtual void ActiveChanged() {}
  // The visible records changed as a whole (refresh, filter, post, cancel, delete, insert):
  // show the current record afresh.
  virtual void DataSetChanged() {}
  // The table moved to another record.
  virtual void DataSetScrolled() {}
  // A field of the current record was written; field is the one written.
  virtual void RecordChanged(TField* field) { (void)field; }
  // State() changed (browse, edit, insert).
  virtual void EditingChanged() {}
  // A post is about to happen: hand the pending text of the control to its field now.
  virtual void UpdateRecord() {}
  // The table is being freed; forget it.
  virtual void DataSetDestroying() {}
};

class TDBISAMTable : public TComponent {
 public:
  explicit TDBISAMTable(TComponent* owner);
  // Closes the table first (a pending edit is dropped, as closing does).
  ~TDBISAMTable() override;
  const char* ClassName() const override { return "TDBISAMTable"; }

  // The folder holding the table. Refused on an open table with
  // "Cannot perform this operation on an open dataset".
  const std::string& DatabaseName() const { return databaseName_; }
  virtual void SetDatabaseName(const std::string& value);
  // The table's file name inside the folder. Refused on an open table as above.
  const std::string& TableName() const { return tableName_; }
  virtual void SetTableName(const std::string& value);

  // True opens the table, False closes it.
  bool Active() const;
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // Setting either on an open table first completes a pending edit (posted when a field was
  // changed, cancelled otherwise); setting Filtered, or Filter while Filtered is on, then
  // moves to the first visible record. A filter text that does not parse is refused.
  const std::string& Filter() const { return filter_; }
  virtual void SetFilter(const std::string& value);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value);

  TDataSetState State() const;
  // Whether a field of the record in editing was written.
  bool Modified() const;

  // Completes a pending edit like the filter setters, then brings the records up to date with
  // the file; the table stays on the same record when it still exists.
  virtual void Refresh();
  // Move to the first record, or the next one after the current record, that satisfies the
  // filter expression (whether Filtered is on or not); false when there is none, leaving the
  // current record where it was. A pending edit is completed first.
  virtual bool FindFirst();
  virtual bool FindNext();

  // Moving completes a pending edit first. Bof/Eof turn true when a move runs past the first or
  // last visible record, and both are true on a table without visible records.
  virtual void First();
  virtual void Prior();
  virtual void Next();
  virtual void Last();
  bool Bof() const;
  bool Eof() const;
  bool IsEmpty() const;
  // The number of visible records.
  int RecordCount() const;

  // Puts the current record into editing; on a table without visible records, inserts.
  virtual void Edit();
  // Starts a new record in front of the current one; the engine numbers it when it is posted.
  // A new record that is cancelled, or left unchanged when a move or a filter completes it, is
  // dropped.
  virtual void Insert();
  // Writes the record in editing. Observers hand over pending text first. When the write
  // fails the record stays in editing with everything typed.
  virtual void Post();
  // Drops the pending changes (a new record disappears).
  virtual void Cancel();
  // Deletes the current record (cancels a new record instead).
  virtual void Delete();
  // Completes a pending edit: post when a field was changed, cancel otherwise.
  virtual void CheckBrowseMode();

  // Fields of the open table, in their order in the table (none while closed).
  int FieldCount() const;
  TField* Fields(int index) const;
  // Looked up without regard to case; FindField answers nullptr for a missing field, FieldByName
  // fails with EDatabaseError "Field '%s' not found" (behind "<Name>: " when the table has a name).
  TField* FindField(const std::string& fieldName) const;
  TField* FieldByName(const std::string& fieldName) const;

  // Observers are not owned; one that goes away first removes itself.
  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);

 private:
  friend class TField;
  class Impl;

  std::string databaseName_;
  std::string tableName_;
  std::string filter_;
  bool filtered_ = false;
  std::unique_ptr<Impl> impl_;
};
