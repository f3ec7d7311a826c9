#pragma once
// A field's value as the engine keeps it in memory: NULL, an integer (integer, auto-increment
// and boolean fields) or a string; and the records of an open table. Internal to the engine.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/TextStore.h"

// A value that owns its text: the record in editing.
using TFieldValue = std::variant<std::monostate, int64_t, std::string>;
// A value whose text lies elsewhere: in a record store, or in the record in editing.
using TStoredValue = std::variant<std::monostate, int64_t, std::string_view>;

inline TStoredValue ViewOf(const TFieldValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return std::string_view(*s);
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  return {};
}

inline TFieldValue CopyOf(const TStoredValue& v) {
  if (const auto* s = std::get_if<std::string_view>(&v)) return std::string(*s);
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  return {};
}

// One record apart from the table: the record in editing.
struct TTableRecord {
  int64_t rowId = 0;
  std::vector<TFieldValue> values;
};

// The records of a table in key order. Their values lie in fixed blocks of records (record r's
// values at r % kBlock * width in block r / kBlock) and their texts in blocks of characters, so
// that loading thousands of sites neither moves what it has read nor asks for memory per text.
// Text that a record no longer uses stays in its block until the store goes.
class TRecordStore {
 public:
  explicit TRecordStore(size_t width = 0) : width_(width) {}

  size_t Count() const { return rowIds_.size(); }
  int64_t RowId(size_t r) const { return rowIds_[r]; }
  const TStoredValue* Values(size_t r) const { return blocks_[r / kBlock].get() + r % kBlock * width_; }
  TStoredValue* Values(size_t r) { return blocks_[r / kBlock].get() + r % kBlock * width_; }

  void Reserve(size_t count) { rowIds_.reserve(count); }
  // Appends a record of NULLs and answers its values.
  TStoredValue* Append(int64_t rowId) {
    const size_t r = rowIds_.size();
    if (r / kBlock == blocks_.size()) blocks_.push_back(std::make_unique<TStoredValue[]>(kBlock * width_));
    rowIds_.push_back(rowId);
    return Values(r);
  }
  // The position of the first record whose key is not below rowId.
  size_t LowerBound(int64_t rowId) const {
    return static_cast<size_t>(std::lower_bound(rowIds_.begin(), rowIds_.end(), rowId) - rowIds_.begin());
  }
  // Puts a record in its place by key, replacing one with the same key.
  void Store(const TTableRecord& record) {
    const size_t r = LowerBound(record.rowId);
    if (r == Count() || rowIds_[r] != record.rowId) {
      Append(0);
      for (size_t k = Count() - 1; k > r; --k) {
        rowIds_[k] = rowIds_[k - 1];
        std::move(Values(k - 1), Values(k - 1) + width_, Values(k));
      }
      rowIds_[r] = record.rowId;
    }
    for (size_t i = 0; i < width_; ++i) {
      const TStoredValue v = ViewOf(record.values[i]);
      const auto* text = std::get_if<std::string_view>(&v);
      Values(r)[i] = text != nullptr ? TStoredValue(Keep(*text)) : v;
    }
  }
  void Erase(size_t r) {
    for (size_t k = r; k + 1 < Count(); ++k) {
      rowIds_[k] = rowIds_[k + 1];
      std::move(Values(k + 1), Values(k + 1) + width_, Values(k));
    }
    std::fill(Values(Count() - 1), Values(Count() - 1) + width_, TStoredValue{});
    rowIds_.pop_back();
    if (blocks_.size() > (Count() + kBlock - 1) / kBlock) blocks_.pop_back();
  }

  // A lasting copy of text, in the store's own blocks.
  std::string_view Keep(std::string_view text) { return texts_.Keep(text); }

 private:
  static constexpr size_t kBlock = 256;
  size_t width_;
  std::vector<int64_t> rowIds_;
  std::vector<std::unique_ptr<TStoredValue[]>> blocks_;
  TTextStore texts_;
};
