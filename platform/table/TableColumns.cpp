#include "platform/table/TableColumns.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/base/Strings.h"
#include "platform/table/DatabaseError.h"
#include "platform/table/Sqlite.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A declared column type as the engine's field type; size is the string length when given.
TFieldType FieldTypeOf(const std::string& declared, bool isRowIdKey, int& size) {
  const std::string t = Upper(declared);
  size = 0;
  if (isRowIdKey) return ftAutoInc;
  if (t.find("BOOL") != std::string::npos) return ftBoolean;
  if (t.find("INT") != std::string::npos) return ftInteger;
  if (t.empty() || t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
      t.find("CLOB") != std::string::npos) {
    const size_t open = t.find('(');
    if (open != std::string::npos) size = std::atoi(t.c_str() + open + 1);
    return ftString;
  }
  return ftUnknown;
}

[[noreturn]] void RaiseBadTable(const std::string& tableName, const std::string& why) {
  throw EDBISAMEngineError(
      DBISAM_BADTABLE, Format("Table '%s' is damaged or is not a table: %s", tableName.c_str(), why.c_str()));
}

}  // namespace

std::vector<TTableColumn> ReadTableColumns(const TSqliteDatabase& db, const std::string& innerName,
                                           const std::string& tableName) {
  // Only a table that stores its own records will do: a view or a virtual table computes them on
  // every read, which may never end.
  {
    TSqliteStatement stored(db,
                            "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND rootpage > 0 "
                            "AND name = ?1 COLLATE NOCASE",
                            tableName, TSqliteTask::Open);
    stored.BindText(1, innerName);
    if (!stored.Step()) RaiseBadTable(tableName, Format("it holds no table '%s'", innerName.c_str()));
  }

  struct TDeclared {
    std::string name, type;
    int pk;
  };
  std::vector<TDeclared> declared;
  TSqliteStatement info(db, "SELECT name, type, pk FROM pragma_table_info(?1)", tableName, TSqliteTask::Open);
  info.BindText(1, innerName);
  while (info.Step())
    declared.push_back({info.ColumnText(0), info.ColumnText(1), static_cast<int>(info.ColumnInt64(2))});

  // Only a single INTEGER PRIMARY KEY is the file's own record number, which the engine numbers.
  const auto keyColumns =
      std::count_if(declared.begin(), declared.end(), [](const TDeclared& c) { return c.pk > 0; });
  std::vector<TTableColumn> columns;
  for (const TDeclared& c : declared) {
    TTableColumn column;
    column.name = c.name;
    const bool rowIdKey = c.pk == 1 && keyColumns == 1 && Upper(c.type) == "INTEGER";
    column.type = FieldTypeOf(c.type, rowIdKey, column.size);
    if (column.type == ftUnknown)
      RaiseBadTable(tableName,
                    Format("field '%s' has the unknown type '%s'", c.name.c_str(), c.type.c_str()));
    columns.push_back(std::move(column));
  }
  return columns;
}
