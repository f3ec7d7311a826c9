#pragma once
// What a table file holds for the engine: the columns of the table inside it, as the engine's
// field types. Internal to the table engine.

#include <string>
#include <vector>

#include "platform/table/Field.h"

class TSqliteDatabase;

struct TTableColumn {
  std::string name;
  TFieldType type = ftUnknown;
  int size = 0;  // characters of a string column, when its declared type gives them
};

// The columns of the stored table innerName in db, in their order. A file that holds no stored
// table of that name (only a view, say) or a column of a type the engine does not know fails with
// EDBISAMEngineError DBISAM_BADTABLE naming tableName.
std::vector<TTableColumn> ReadTableColumns(const TSqliteDatabase& db, const std::string& innerName,
                                           const std::string& tableName);
