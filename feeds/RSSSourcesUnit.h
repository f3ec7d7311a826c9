#pragma once
// The list of feed sources and the update pass that fetches the due ones and reports each
// fetched document through an event.

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/DateTime.h"

class TRSSRetriever;
class TRSSSources;
class TStream;

// One feed source. A new item has empty strings, interval 0 and was never fetched.
class TRSSSourceItem : public TCollectionItem {
  TARVIS_COLLECTION_ITEM(TRSSSourceItem, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;

  const std::string& URL() const { return url_; }
  void SetURL(std::string value) { url_ = std::move(value); }
  const std::string& Site() const { return site_; }
  void SetSite(std::string value) { site_ = std::move(value); }
  int UpdateFrequency() const { return updateFrequency_; }
  void SetUpdateFrequency(int value) { updateFrequency_ = value; }
  // When the source was last fetched and reported; 0 means never.
  TDateTime LastUpdated() const { return lastUpdated_; }

  // Due when LastUpdated plus UpdateFrequency minutes is not later than now; the clock is read
  // afresh by every call.
  virtual bool NeedsUpdate();
  // Stamps LastUpdated with the current local time.
  void MarkUpdated();

 private:
  friend class TRSSSources;  // copies whole items when a list is assigned

  std::string url_;
  int updateFrequency_ = 0;
  TDateTime lastUpdated_ = 0;
  std::string site_;
};

// The sources of one TRSSSources; it owns its items.
class TRSSSourceCollection : public TCollection {
 public:
  explicit TRSSSourceCollection(TRSSSources* owner);

  TRSSSourceItem* Add();
  // The item at a position counted from 0; EListError "List index out of bounds (%d)" outside.
  TRSSSourceItem* GetItem(int index) const;
  // The component the list belongs to (design tools name the list after it).
  TRSSSources* GetOwner() const { return OwnerSources; }

  TRSSSources* OwnerSources = nullptr;  // not owned
};

// Sender: the component running the pass. Stream: the whole fetched document, positioned at its
// end; it belongs to the pass and is freed once the handler returns. Site: the source's Site.
using TRSSDataRetrieved = std::function<void(TRSSSources* Sender, TStream* Stream, std::string Site)>;

class TRSSSources : public TComponent {
 public:
  explicit TRSSSources(TComponent* owner);
  ~TRSSSources() override;

  const char* ClassName() const override { return "TRSSSources"; }

  // Not owned; the sources are not told when it is destroyed, so clear it first.
  TRSSRetriever* Retriever() const { return retriever_; }
  void SetRetriever(TRSSRetriever* value) { retriever_ = value; }

  // The owned list, the same object for the component's whole life.
  TRSSSourceCollection* RSSSourceList() const { return rssSourceList_.get(); }
  // Replaces the list's items by copies of value's items; value stays unchanged with the
  // caller. nullptr raises EConvertError "Cannot assign a nil to a TRSSSourceCollection".
  void SetRSSSourceList(const TRSSSourceCollection* value);

  TRSSDataRetrieved OnRSSDataRetrieved;

  // Fetches every due source in list order, reports it, then stamps it; the first failure ends
  // the pass. Raises Exception "No RSS Retriever Assigned" when Retriever is empty.
  virtual void UpdateSources();

 private:
  TRSSRetriever* retriever_ = nullptr;
  std::unique_ptr<TRSSSourceCollection> rssSourceList_;
};
