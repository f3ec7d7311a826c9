/*
 * Builds the SELECT, UPDATE, INSERT and DELETE texts for one table from its name and column names,
 * quoting every name through QuoteIdentifier and numbering parameters from ?1 in column order.
 */
#include "platform/table/TableSql.h"

#include "platform/table/TableNames.h"

namespace {

// piece(0) to piece(count - 1), separated by commas.
template <typename Piece>
std::string CommaList(size_t count, Piece piece) {
  std::string list;
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) list += ", ";
    list += piece(k);
  }
  return list;
}

// Parameters count from 1, so column k binds to ?(k+1).
std::string Parameter(size_t k) { return "?" + std::to_string(k + 1); }

}  // namespace

std::string SelectText(const std::string& tableName, const std::vector<std::string>& columns) {
  std::string sql = "SELECT _rowid_";
  for (const std::string& c : columns) sql += ", " + QuoteIdentifier(c);
  return sql + " FROM " + QuoteIdentifier(tableName);
}

std::string UpdateText(const std::string& tableName, const std::vector<std::string>& columns) {
  const std::string assignments =
      CommaList(columns.size(), [&](size_t k) { return QuoteIdentifier(columns[k]) + " = " + Parameter(k); });
  // The key's parameter follows every column's: with columns a and b the text ends "\"a\" = ?1,
  // \"b\" = ?2 WHERE _rowid_ = ?3".
  return "UPDATE " + QuoteIdentifier(tableName) + " SET " + assignments +
         " WHERE _rowid_ = " + Parameter(columns.size());
}

std::string InsertText(const std::string& tableName, const std::vector<std::string>& columns) {
  const std::string table = QuoteIdentifier(tableName);
  // With no columns the list form would read "() VALUES ()"; DEFAULT VALUES makes a record of
  // defaults instead.
  if (columns.empty()) return "INSERT INTO " + table + " DEFAULT VALUES";
  const std::string names = CommaList(columns.size(), [&](size_t k) { return QuoteIdentifier(columns[k]); });
  return "INSERT INTO " + table + " (" + names + ") VALUES (" + CommaList(columns.size(), Parameter) + ")";
}

std::string DeleteText(const std::string& tableName) {
  return "DELETE FROM " + QuoteIdentifier(tableName) + " WHERE _rowid_ = ?1";
}
