/*
 * Reads and writes one column of its table's current record through the table's Impl. Reads take
 * Impl::Value, which is the edit buffer while editing and the current row otherwise. Writes go
 * through Impl::Write, which refuses them outside editing. Each setter converts to the field's
 * type: string columns store text cut to size characters, boolean columns store 1 or 0, and every
 * other type stores an integer.
 */
#include "platform/table/Field.h"

#include <climits>

#include "platform/base/Strings.h"
#include "platform/table/TableImpl.h"

namespace {

// The first count characters of a UTF-8 string (all of it when shorter).
std::string FirstCharacters(const std::string& s, int count) {
  // Counts one character at each byte that does not start with bits 10, and skips the continuation
  // bytes after it. Example: "né!" as bytes n, C3, A9, '!' with count 2 stops at byte 3 and gives
  // "né".
  size_t i = 0;
  for (int n = 0; i < s.size() && n < count; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

int ToInt32(int64_t value) {
  // A stored 64-bit value outside the int range raises EConvertError instead of being truncated.
  if (value < INT_MIN || value > INT_MAX)
    throw EConvertError(Format(SInvalidInteger, IntToStr(value).c_str()));
  return static_cast<int>(value);
}

}  // namespace

TField::TField(TDBISAMTable* dataSet, int index, std::string fieldName, TFieldType dataType, int size)
    : dataSet_(dataSet), index_(index), fieldName_(std::move(fieldName)), dataType_(dataType), size_(size) {}

bool TField::IsNull() const { return std::holds_alternative<std::monostate>(dataSet_->impl_->Value(index_)); }

std::string TField::AsString() const {
  const TStoredValue v = dataSet_->impl_->Value(index_);
  if (const auto* s = std::get_if<std::string_view>(&v)) return std::string(*s);
  if (const auto* n = std::get_if<int64_t>(&v)) {
    if (dataType_ == ftBoolean) return *n != 0 ? "True" : "False";
    return IntToStr(*n);
  }
  return {};
}

int TField::AsInteger() const {
  const TStoredValue v = dataSet_->impl_->Value(index_);
  if (const auto* s = std::get_if<std::string_view>(&v)) return StrToInt(std::string(*s));
  if (const auto* n = std::get_if<int64_t>(&v)) return ToInt32(*n);
  return 0;
}

bool TField::AsBoolean() const {
  const TStoredValue v = dataSet_->impl_->Value(index_);
  if (const auto* s = std::get_if<std::string_view>(&v)) {
    // Only the first letter decides: text starting with T, t, Y or y is true, and any other text,
    // empty included, is false.
    return !s->empty() && ((*s)[0] == 'T' || (*s)[0] == 't' || (*s)[0] == 'Y' || (*s)[0] == 'y');
  }
  if (const auto* n = std::get_if<int64_t>(&v)) return *n != 0;
  return false;
}

void TField::SetAsString(const std::string& value) {
  // An empty text clears the field, as the engine keeps no empty strings apart from NULL.
  if (value.empty()) {
    Clear();
    return;
  }
  switch (dataType_) {
    case ftString:
      // A size of 0 or less means no limit on the length.
      dataSet_->impl_->Write(this, size_ > 0 ? FirstCharacters(value, size_) : value);
      break;
    case ftBoolean:
      if (AnsiSameText(value, "True"))
        SetAsBoolean(true);
      else if (AnsiSameText(value, "False"))
        SetAsBoolean(false);
      else
        throw EDatabaseError(Format(SNotBoolean, value.c_str(), fieldName_.c_str()));
      break;
    default:
      dataSet_->impl_->Write(this, static_cast<int64_t>(StrToInt(value)));
      break;
  }
}

void TField::SetAsInteger(int value) {
  // String columns get the decimal text, and boolean columns count any nonzero value as true.
  if (dataType_ == ftString)
    SetAsString(IntToStr(value));
  else if (dataType_ == ftBoolean)
    SetAsBoolean(value != 0);
  else
    dataSet_->impl_->Write(this, static_cast<int64_t>(value));
}

void TField::SetAsBoolean(bool value) {
  if (dataType_ == ftString)
    SetAsString(value ? "True" : "False");
  else
    dataSet_->impl_->Write(this, static_cast<int64_t>(value ? 1 : 0));
}

// Writes null. Write's equality check makes clearing a field that is already null no change at
// all.
void TField::Clear() { dataSet_->impl_->Write(this, TFieldValue{}); }
