// The reader's executable.
#include "app/ProgramBody.h"
#include "platform/base/Strings.h"

int main(int argc, char** argv) {
  // The locale is set first, before ProgramBody creates the application object.
  InitLocale();
  return ProgramBody(argc, argv);
}
