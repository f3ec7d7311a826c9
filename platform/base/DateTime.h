#pragma once
// Date-times: local time as days since 30 December 1899, the fraction being the time of day, to
// the millisecond.

#include <functional>

using TDateTime = double;

// The current local time, read through the clock (the system's, unless a test set another).
TDateTime Now();

using TClock = std::function<TDateTime()>;
// Replaces the clock that Now() reads; an empty function restores the system clock.
void SetClock(TClock clock);

// Local date and time parts to a date-time (months and days from 1).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Update intervals are in minutes, date-times in days.
inline constexpr double kMinutesPerDay = 1440.0;
