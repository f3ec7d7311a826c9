/*
 * Initialises GoogleTest, calls InitLocale, then runs all registered tests.
 */
#include <gtest/gtest.h>

#include "platform/base/Strings.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InitLocale();
  return RUN_ALL_TESTS();
}
