/*
 * Checks that encoded times count whole days from day 0, with the time of day as the fraction, and
 * that Now returns whatever clock SetClock installed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/DateTime.h"

namespace {

TEST(DateTime, CountsDaysFromTheEndOf1899) {
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12, 0, 0, 0), 2.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2026, 12, 14, 0, 0, 0, 0), 46370.0);
  // One millisecond adds one 86,400,000th of a day.
  EXPECT_NEAR(EncodeDateTime(2000, 1, 1, 0, 0, 0, 1) - EncodeDateTime(2000, 1, 1, 0, 0, 0, 0),
              1.0 / 86400000.0, 1e-11);
}

TEST(DateTime, NowReadsTheClockThatWasSet) {
  SetClock([] { return 1234.5; });
  EXPECT_EQ(Now(), 1234.5);
  SetClock({});
  EXPECT_GT(Now(), EncodeDateTime(2020, 1, 1, 0, 0, 0, 0));
}

}  // namespace
