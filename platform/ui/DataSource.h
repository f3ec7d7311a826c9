#pragma once
// Connects data-aware controls to a table: the controls hear the table's notices through it,
// and it puts the table into editing when a control is changed (AutoEdit).

#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/table/DBISAMTable.h"

class TDataSource;

// The part of a data-aware control that ties it to a data source: it hears the table's notices
// through the source, and the source going away.
class TDataLink : public TDataSetObserver {
 public:
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);

  // The source is being freed; forget it.
  virtual void DataSourceDestroying();

 protected:
  // The control now hangs on another source (or none): show it afresh.
  virtual void DataSourceChanged() {}

 private:
  TDataSource* dataSource_ = nullptr;
};

class TDataSource : public TComponent, private TDataSetObserver {
 public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  const char* ClassName() const override { return "TDataSource"; }

  TDBISAMTable* DataSet() const { return dataSet_; }
  void SetDataSet(TDBISAMTable* value);
  // Whether changing a control puts the current record into editing by itself (default on).
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }

  // dsInactive without a table or with a closed one.
  TDataSetState State() const;
  // Makes the current record editable, starting an edit when AutoEdit allows it; answers whether
  // the record is in editing afterwards. Raises what the table raises.
  bool Edit();
  // Has every control hand its pending change to its field. The table asks for this before
  // it posts; a navigator before it moves.
  void UpdateRecord() override;

  // Links are not owned; one that goes away first removes itself.
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

 private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void DataSetDestroying() override;

  template <typename F>
  void ForEachLink(F f);

  TDBISAMTable* dataSet_ = nullptr;
  bool autoEdit_ = true;
  std::vector<TDataLink*> links_;
};

// The part of a data-aware control that ties it to one field of the current record.
class TFieldDataLink : public TDataLink {
 public:
  const std::string& DataField() const { return dataField_; }
  void SetDataField(std::string value);
  // The control's field on the open table, or nullptr.
  TField* Field() const;

 protected:
  // Show the field's current value afresh.
  virtual void Reload() = 0;

  void ActiveChanged() override { Reload(); }
  void DataSetChanged() override { Reload(); }
  void DataSetScrolled() override { Reload(); }
  void RecordChanged(TField* field) override;
  void DataSourceChanged() override { Reload(); }

 private:
  std::string dataField_;
};
