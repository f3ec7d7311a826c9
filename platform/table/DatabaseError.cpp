/*
 * Formats an engine error as "DBISAM Engine Error # <number> <text>" and raises errors of misuse,
 * put behind the component's name when it has one.
 */
#include "platform/table/DatabaseError.h"

#include "platform/base/Component.h"
#include "platform/base/Strings.h"

EDBISAMEngineError::EDBISAMEngineError(int errorCode, const std::string& text)
    : EDatabaseError(Format("DBISAM Engine Error # %d %s", errorCode, text.c_str())), errorCode_(errorCode) {}

void DatabaseError(const std::string& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}
