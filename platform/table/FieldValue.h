#pragma once
// A field's value as the engine keeps it in memory: NULL, an integer (integer, auto-increment
// and boolean fields) or a string. Internal to the table engine.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using TFieldValue = std::variant<std::monostate, int64_t, std::string>;

inline bool IsNullValue(const TFieldValue& v) { return std::holds_alternative<std::monostate>(v); }

struct TTableRecord {
  int64_t rowId = 0;
  std::vector<TFieldValue> values;
};
