#include "value/Calendar.h"

namespace corvane {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month];
}

bool IsValidCivil(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Fliegel and Van Flandern's conversion, in integer arithmetic.
std::int64_t JulianDayFromCivil(int year, int month, int day) {
  const std::int64_t a = (14 - month) / 12;
  const std::int64_t y = std::int64_t{year} + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

CivilDate CivilFromJulianDay(std::int64_t julianDay) {
  const std::int64_t a = julianDay + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  CivilDate civil;
  civil.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  civil.month = static_cast<int>(m + 3 - 12 * (m / 10));
  civil.year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return civil;
}

int DayOfWeek(std::int64_t julianDay) {
  // Julian day 0 fell on a Monday.
  const std::int64_t mondayBased = ((julianDay % 7) + 7) % 7;  // 0 = Monday
  return static_cast<int>((mondayBased + 1) % 7) + 1;          // 1 = Sunday
}

}  // namespace corvane
