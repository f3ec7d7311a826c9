#pragma once
// Failures of the table engine. EDatabaseError carries the messages of a table used wrongly
// (closed, not in editing, a missing field); EDBISAMEngineError carries an engine error number
// and reads "DBISAM Engine Error # <number> <text>".

#include <string>

#include "platform/base/Exception.h"

class TComponent;

TARVIS_DECLARE_EXCEPTION(EDatabaseError, Exception);

class EDBISAMEngineError : public EDatabaseError {
 public:
  EDBISAMEngineError(int errorCode, const std::string& text);
  int ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EDBISAMEngineError"; }

 private:
  int errorCode_;
};

// Engine error numbers.
inline constexpr int DBISAM_OPENFILE = 11010;      // the table's file is missing or cannot be opened
inline constexpr int DBISAM_BADTABLE = 11011;      // the file is not a table, or is damaged
inline constexpr int DBISAM_LOCKED = 11012;        // another program holds the table locked
inline constexpr int DBISAM_WRITEREFUSED = 11013;  // the table refused a change
inline constexpr int DBISAM_RECORDGONE = 11014;    // the edited record no longer exists
inline constexpr int DBISAM_BADFILTER = 11015;     // a filter expression that cannot be used

// Messages of a table or field used wrongly, as the user reads them.
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SNotBoolean = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* SInvalidTableName = "Invalid path or file name for table '%s'";

// Raises EDatabaseError with message, put behind "<name>: " when component has a name.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
