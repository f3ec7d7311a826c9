#include "feeds/RSSSourcesUnit.h"

#include "feeds/RSSRetrieverUnit.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Strings.h"

namespace {
// Minutes per day as a single-precision constant: it holds 1440 exactly, and the quotient is
// taken in double, so a 30-minute interval is 30/1440 of a day, never 0.
constexpr float kMinutesPerDaySingle = 1440.0f;
}  // namespace

bool TRSSSourceItem::NeedsUpdate() {
  return lastUpdated_ + static_cast<double>(updateFrequency_) / kMinutesPerDaySingle <= Now();
}

void TRSSSourceItem::MarkUpdated() { lastUpdated_ = Now(); }

TRSSSourceCollection::TRSSSourceCollection(TRSSSources* owner)
    : TCollection(TRSSSourceItem::StaticClass()), OwnerSources(owner) {}

TRSSSourceItem* TRSSSourceCollection::Add() { return static_cast<TRSSSourceItem*>(TCollection::Add()); }

TRSSSourceItem* TRSSSourceCollection::GetItem(int index) const {
  return static_cast<TRSSSourceItem*>(TCollection::GetItem(index));
}

TRSSSources::TRSSSources(TComponent* owner)
    : TComponent(owner), rssSourceList_(std::make_unique<TRSSSourceCollection>(this)) {}

TRSSSources::~TRSSSources() = default;

void TRSSSources::SetRSSSourceList(const TRSSSourceCollection* value) {
  if (value == nullptr)
    throw EConvertError(Format("Cannot assign a %s to a %s", "nil", "TRSSSourceCollection"));
  // Assigning the list to itself must not empty it before reading it.
  if (value == rssSourceList_.get()) return;
  rssSourceList_->Clear();
  for (int i = 0; i < value->Count(); ++i) {
    const TRSSSourceItem* from = value->GetItem(i);
    TRSSSourceItem* to = rssSourceList_->Add();
    to->url_ = from->url_;
    to->site_ = from->site_;
    to->updateFrequency_ = from->updateFrequency_;
    to->lastUpdated_ = from->lastUpdated_;
  }
}

namespace {
[[noreturn]] void RaiseNoRetriever() { throw Exception("No RSS Retriever Assigned"); }
}  // namespace

void TRSSSources::UpdateSources() {
  if (retriever_ == nullptr) RaiseNoRetriever();
  const int count = rssSourceList_->Count();
  for (int i = 0; i < count; ++i) {
    // Every step looks the source up again by position and keeps no reference in between.
    if (!rssSourceList_->GetItem(i)->NeedsUpdate()) continue;
    const auto stream = std::make_unique<TMemoryStream>();
    // A handler may have cleared the retriever: a clear error beats a call through nothing.
    if (retriever_ == nullptr) RaiseNoRetriever();
    retriever_->Retrieve(rssSourceList_->GetItem(i)->URL(), stream.get());
    if (OnRSSDataRetrieved) {
      // Called through a copy: a handler that replaces or clears itself must not destroy the
      // function object it is running in.
      const TRSSDataRetrieved handler = OnRSSDataRetrieved;
      handler(this, stream.get(), rssSourceList_->GetItem(i)->Site());
    }
    rssSourceList_->GetItem(i)->MarkUpdated();
  }
}
