// Calendar days for the date and timestamp values.
//
// A date is held as a Julian day number; 0 stands for the empty date, which every date-valued formula may
// produce and which displays as blanks. A timestamp is a day plus the milliseconds since midnight.
#pragma once

#include <cstdint>

namespace corvane {

struct DateValue {
  std::int64_t julianDay = 0;  // 0: the empty date
  [[nodiscard]] bool Empty() const { return julianDay == 0; }
  friend bool operator==(const DateValue&, const DateValue&) = default;
};

struct TimestampValue {
  std::int64_t julianDay = 0;    // 0: the empty timestamp
  std::int64_t millisecond = 0;  // since midnight, 0 to 86,399,999
  [[nodiscard]] bool Empty() const { return julianDay == 0; }
  friend bool operator==(const TimestampValue&, const TimestampValue&) = default;
};

struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// Gregorian calendar, proleptic; valid for years 1 to 9999.
[[nodiscard]] bool IsLeapYear(int year);
[[nodiscard]] int DaysInMonth(int year, int month);
[[nodiscard]] bool IsValidCivil(int year, int month, int day);
[[nodiscard]] std::int64_t JulianDayFromCivil(int year, int month, int day);
[[nodiscard]] CivilDate CivilFromJulianDay(std::int64_t julianDay);
// 1 for Sunday through 7 for Saturday.
[[nodiscard]] int DayOfWeek(std::int64_t julianDay);

}  // namespace corvane
