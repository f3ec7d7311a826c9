/*
 * Connects a table to its controls: a data source observes one table and forwards each of its
 * notices to the links registered with it, and each link belongs to at most one source. When the
 * source goes, it leaves the table's observers and tells every link to forget it. TFieldDataLink
 * narrows a link to one named field of the active table.
 */
#include "platform/ui/DataSource.h"

#include <algorithm>

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  if (dataSet_ != nullptr) dataSet_->RemoveObserver(this);
  const std::vector<TDataLink*> links = links_;
  links_.clear();
  // Links are told from a copy after links_ is cleared; DataSourceDestroying makes each forget the
  // source, so its destructor no longer calls RemoveLink here.
  for (TDataLink* link : links) link->DataSourceDestroying();
}

void TDataSource::SetDataSet(TDBISAMTable* value) {
  if (value == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->RemoveObserver(this);
  dataSet_ = value;
  if (dataSet_ != nullptr) dataSet_->AddObserver(this);
  // Links learn of the new table through ActiveChanged, also when value is nullptr.
  ActiveChanged();
}

TDataSetState TDataSource::State() const { return dataSet_ != nullptr ? dataSet_->State() : dsInactive; }

bool TDataSource::Edit() {
  if (dataSet_ == nullptr || !dataSet_->Active()) return false;
  auto editing = [this] { return dataSet_->State() == dsEdit || dataSet_->State() == dsInsert; };
  // Already editing or inserting counts as success without another Edit call.
  if (editing()) return true;
  if (!autoEdit_) return false;
  dataSet_->Edit();
  // The answer is the state read after Edit, not assumed from the call.
  return editing();
}

void TDataSource::AddLink(TDataLink* link) {
  // A link added twice is kept once, so it hears each notice once.
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

template <typename F>
void TDataSource::ForEachLink(F f) {
  // A link may remove itself while it is told; walk a copy.
  const std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) {
    // A link removed by an earlier one during this round is skipped.
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) f(link);
  }
}

void TDataSource::ActiveChanged() {
  ForEachLink([](TDataLink* l) { l->ActiveChanged(); });
}
void TDataSource::DataSetChanged() {
  ForEachLink([](TDataLink* l) { l->DataSetChanged(); });
}
void TDataSource::DataSetScrolled() {
  ForEachLink([](TDataLink* l) { l->DataSetScrolled(); });
}
void TDataSource::RecordChanged(TField* field) {
  ForEachLink([field](TDataLink* l) { l->RecordChanged(field); });
}
void TDataSource::EditingChanged() {
  ForEachLink([](TDataLink* l) { l->EditingChanged(); });
}
void TDataSource::UpdateRecord() {
  ForEachLink([](TDataLink* l) { l->UpdateRecord(); });
}
void TDataSource::DataSetDestroying() {
  // The table pointer is dropped without RemoveObserver, and links see ActiveChanged with no table
  // behind the source.
  dataSet_ = nullptr;
  ForEachLink([](TDataLink* l) { l->ActiveChanged(); });
}

TDataLink::~TDataLink() {
  // Leaving a source that still exists keeps it from telling a freed link.
  if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
  dataSource_ = value;
  if (dataSource_ != nullptr) dataSource_->AddLink(this);
  DataSourceChanged();
}

void TDataLink::DataSourceDestroying() {
  dataSource_ = nullptr;
  DataSourceChanged();
}

void TFieldDataLink::SetDataField(std::string value) {
  dataField_ = std::move(value);
  Reload();
}

TField* TFieldDataLink::Field() const {
  // No source, no field name, no table or an inactive table all give nullptr.
  if (DataSource() == nullptr || dataField_.empty()) return nullptr;
  TDBISAMTable* table = DataSource()->DataSet();
  if (table == nullptr || !table->Active()) return nullptr;
  return table->FindField(dataField_);
}

void TFieldDataLink::RecordChanged(TField* field) {
  // nullptr stands for the whole record, so every field link reloads; otherwise only the link over
  // that field does.
  if (field == nullptr || field == Field()) Reload();
}
