#include "funciones/DateReading.h"

#include <cmath>

namespace corvane {

namespace {

[[nodiscard]] bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

[[nodiscard]] std::optional<DateValue> DateFromCivil(int year, int month, int day) {
  if (!IsValidCivil(year, month, day)) return std::nullopt;
  return DateValue{JulianDayFromCivil(year, month, day)};
}

// A number read from a slash piece, rounded half away from zero, that fits a field of `maxValue` digits
// (9999 for the year, 99 for month and day); negative and overflowing values fit nothing.
[[nodiscard]] std::optional<int> FieldValue(double value, int maxValue) {
  const double rounded = std::round(value);
  if (!(rounded >= 0.0 && rounded <= maxValue)) return std::nullopt;
  return static_cast<int>(rounded);
}

void AppendDigits(std::string& out, int value, int width) {
  std::string digits(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  }
  out += digits;
}

}  // namespace

std::optional<DateValue> FechaDesdeTextoSerial(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (t.size() < 8) return std::nullopt;
  const std::string_view serial = t.substr(0, 8);
  for (char c : serial) {
    if (!IsDigit(c)) return std::nullopt;
  }
  return DateFromCivil(DigitsValue(serial.substr(0, 4)), DigitsValue(serial.substr(4, 2)),
                       DigitsValue(serial.substr(6, 2)));
}

std::optional<DateValue> FechaDesdeTextoVisible(std::string_view text) {
  const std::string_view t = TrimView(text);
  const std::size_t first = t.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = t.find('/', first + 1);
  if (second == std::string_view::npos || t.find('/', second + 1) != std::string_view::npos) return std::nullopt;

  const double day = ReadNumber(t.substr(0, first)).value;
  const double month = ReadNumber(t.substr(first + 1, second - first - 1)).value;
  double year = ReadNumber(t.substr(second + 1)).value;
  // Two-digit years belong to this century; zero and negative years too, so "-5" is 1995.
  if (year < 100) year += 2000;

  const auto y = FieldValue(year, 9999);
  const auto m = FieldValue(month, 99);
  const auto d = FieldValue(day, 99);
  if (!y || !m || !d) return std::nullopt;
  return DateFromCivil(*y, *m, *d);
}

std::optional<DateValue> FechaDesdeValor(const Value& x) {
  if (x.IsDate()) {
    if (x.Date().Empty()) return std::nullopt;
    return x.Date();
  }
  // A timestamp counts as its day. Its text form puts the month first and appends the time, which the
  // slash reading would take as day/month and so answer a wrong date or none.
  if (x.IsTimestamp()) {
    if (x.Timestamp().Empty()) return std::nullopt;
    return DateValue{x.Timestamp().julianDay};
  }
  const std::string t = Trim(ValorAString(x));
  if (t.size() == 8 && t.find('/') == std::string::npos && ReadNumber(t).value > 0) {
    if (auto date = FechaDesdeTextoSerial(t)) return date;
  }
  return FechaDesdeTextoVisible(t);
}

std::string FormatearFechaSerial(DateValue date) {
  if (date.Empty()) return std::string(8, ' ');
  const CivilDate c = CivilFromJulianDay(date.julianDay);
  std::string out;
  out.reserve(8);
  AppendDigits(out, c.year, 4);
  AppendDigits(out, c.month, 2);
  AppendDigits(out, c.day, 2);
  return out;
}

// Both visible texts are cut from the eight-digit form, so an empty date keeps its blanks.
std::string FormatearFechaVisible(DateValue date) {
  const std::string s = FormatearFechaSerial(date);
  return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(2, 2);
}

std::string FormatearFechaVisibleLarga(DateValue date) {
  const std::string s = FormatearFechaSerial(date);
  return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4);
}

}  // namespace corvane
