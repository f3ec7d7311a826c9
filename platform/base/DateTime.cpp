/*
 * Turns civil dates and times into day counts from 30 December 1899. Serves the current time from
 * a replaceable clock, and uses the system's local time when no clock is set.
 */
#include "platform/base/DateTime.h"

#include <ctime>

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts the year from March, so a leap day falls at its end. The 719468 offset makes 1970-01-01
  // come out as 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

const long long kEpochDays = DaysFromCivil(1899, 12, 30);

TClock& Clock() {
  static TClock clock;
  return clock;
}

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays);
  // Example: 12:00:00.000 gives 43200000 ms, which is half a day and is added as 0.5.
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  return days + ms / 86400000.0;
}

TDateTime Now() {
  const TClock& clock = Clock();
  return clock ? clock() : SystemNow();
}

void SetClock(TClock clock) { Clock() = std::move(clock); }
