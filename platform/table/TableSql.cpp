#include "platform/table/TableSql.h"

#include "platform/table/TableNames.h"

namespace {

// The quoted names joined by separator, each followed by what suffix gives for its position.
template <typename Suffix>
std::string NameList(const std::vector<std::string>& names, const char* separator, Suffix suffix) {
  std::string list;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k > 0) list += separator;
    list += QuoteIdentifier(names[k]) + suffix(k);
  }
  return list;
}

std::string Parameter(size_t k) { return "?" + std::to_string(k + 1); }

}  // namespace

std::string SelectText(const std::string& tableName, const std::vector<std::string>& columns) {
  std::string sql = "SELECT _rowid_";
  for (const std::string& c : columns) sql += ", " + QuoteIdentifier(c);
  return sql + " FROM " + QuoteIdentifier(tableName);
}

std::string UpdateText(const std::string& tableName, const std::vector<std::string>& columns) {
  return "UPDATE " + QuoteIdentifier(tableName) + " SET " +
         NameList(columns, ", ", [](size_t k) { return " = " + Parameter(k); }) +
         " WHERE _rowid_ = " + Parameter(columns.size());
}

std::string InsertText(const std::string& tableName, const std::vector<std::string>& columns) {
  const std::string table = QuoteIdentifier(tableName);
  if (columns.empty()) return "INSERT INTO " + table + " DEFAULT VALUES";
  std::string parameters;
  for (size_t k = 0; k < columns.size(); ++k) parameters += (k > 0 ? ", " : "") + Parameter(k);
  return "INSERT INTO " + table + " (" + NameList(columns, ", ", [](size_t) { return std::string(); }) +
         ") VALUES (" + parameters + ")";
}

std::string DeleteText(const std::string& tableName) {
  return "DELETE FROM " + QuoteIdentifier(tableName) + " WHERE _rowid_ = ?1";
}
