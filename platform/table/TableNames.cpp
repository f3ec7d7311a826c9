/*
 * Strips the folder and the last extension from a file path to get the inner table name, and
 * double-quotes SQL identifiers.
 */
#include "platform/table/TableNames.h"

std::string InnerTableName(std::string_view tableName) {
  const size_t slash = tableName.rfind('/');
  if (slash != std::string_view::npos) tableName.remove_prefix(slash + 1);
  const size_t dot = tableName.rfind('.');
  // The check dot > 0 keeps a leading dot whole: ".cfg" stays ".cfg", while "a.b.c" becomes "a.b".
  if (dot != std::string_view::npos && dot > 0) tableName.remove_suffix(tableName.size() - dot);
  return std::string(tableName);
}

std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}
