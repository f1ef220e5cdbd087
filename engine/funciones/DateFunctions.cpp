// The date and time functions. Dates enter as date values or as texts in the library's date forms and
// leave as the short date text ("29/06/26"), the long one ("29/06/2026") or the eight-digit form.
#include <cmath>
#include <string>
#include <string_view>

#include "funciones/DateReading.h"
#include "funciones/TFuncFormulas.h"
#include "platform/Clock.h"

namespace corvane {

namespace {

[[nodiscard]] Value Rejection(std::string_view displayName) {
  return Value("[Funcion " + std::string(displayName) + " no valida]");
}

[[nodiscard]] Value ShortTextOr(const std::optional<DateValue>& date, std::string_view displayName) {
  return date ? Value(FormatearFechaVisible(*date)) : Rejection(displayName);
}

// The whole-number reading: the numeric reading with its fraction dropped toward zero.
[[nodiscard]] double WholeNumberReading(const Value& x) { return std::trunc(NumericReading(x).value); }

[[nodiscard]] std::int64_t FirstJulianDay() { return JulianDayFromCivil(1, 1, 1); }
[[nodiscard]] std::int64_t LastJulianDay() { return JulianDayFromCivil(9999, 12, 31); }

// A whole number written zero-padded in exactly `width` digits, or nullopt when it is negative or needs more
// digits: DateYMD must not let an oversized field shift the digits of the next one.
[[nodiscard]] std::optional<std::string> PaddedField(double value, int width) {
  const double limit = std::pow(10.0, width);
  if (!(value >= 0.0 && value < limit)) return std::nullopt;
  std::string digits = std::to_string(static_cast<long long>(value));
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

}  // namespace

Value TFuncFormulas::SToD(const Value& x) { return ShortTextOr(FechaDesdeTextoSerial(ValorAString(x)), "SToD"); }

Value TFuncFormulas::CToD(const Value& x) { return ShortTextOr(FechaDesdeTextoVisible(ValorAString(x)), "CToD"); }

Value TFuncFormulas::DToC(const Value& x) {
  const auto date = FechaDesdeValor(x);
  return date ? Value(FormatearFechaVisibleLarga(*date)) : Rejection("DToC");
}

Value TFuncFormulas::DToS(const Value& x) {
  const auto date = FechaDesdeValor(x);
  return date ? Value(FormatearFechaSerial(*date)) : Rejection("DToS");
}

Value TFuncFormulas::DateYMD(const Value& year, const Value& month, const Value& day) {
  if (!EsNumerico(year) || !EsNumerico(month) || !EsNumerico(day)) return Rejection("DateYMD");
  // No century is added: DateYMD(26, 6, 29) is a day of the year 26.
  const auto y = PaddedField(WholeNumberReading(year), 4);
  const auto m = PaddedField(WholeNumberReading(month), 2);
  const auto d = PaddedField(WholeNumberReading(day), 2);
  if (!y || !m || !d) return Rejection("DateYMD");
  return ShortTextOr(FechaDesdeTextoSerial(*y + *m + *d), "DateYMD");
}

Value TFuncFormulas::AddDays(const Value& date, const Value& days) {
  if (!EsNumerico(days)) return Rejection("AddDays");
  const auto start = FechaDesdeValor(date);
  if (!start) return Rejection("AddDays");
  // Compared as doubles first: the day count may be far beyond any integer type.
  const double target = static_cast<double>(start->julianDay) + WholeNumberReading(days);
  if (!(target >= static_cast<double>(FirstJulianDay()) && target <= static_cast<double>(LastJulianDay()))) {
    return Rejection("AddDays");
  }
  return Value(FormatearFechaVisible(DateValue{static_cast<std::int64_t>(target)}));
}

Value TFuncFormulas::DateDifference(const Value& left, const Value& right) {
  const auto a = FechaDesdeValor(left);
  const auto b = FechaDesdeValor(right);
  if (!a || !b) return Value();
  return Value::Integer(static_cast<double>(a->julianDay - b->julianDay));
}

Value TFuncFormulas::Date() {
  ++outsideReads_;
  const CivilDate today = host.Now().date;
  return Value(FormatearFechaVisible(DateValue{JulianDayFromCivil(today.year, today.month, today.day)}));
}

// Deliberately without a time: formulas compare Now() with date texts.
Value TFuncFormulas::Now() { return Date(); }

Value TFuncFormulas::Year(const Value& x) {
  const auto date = FechaDesdeValor(x);
  return date ? Value(CivilFromJulianDay(date->julianDay).year) : Rejection("Year");
}

Value TFuncFormulas::Month(const Value& x) {
  const auto date = FechaDesdeValor(x);
  return date ? Value(CivilFromJulianDay(date->julianDay).month) : Rejection("Month");
}

Value TFuncFormulas::Dow(const Value& x) {
  const auto date = FechaDesdeValor(x);
  return date ? Value(DayOfWeek(date->julianDay)) : Rejection("Dow");
}

Value TFuncFormulas::Hour(const Value& x) {
  if (x.IsNil() || (x.IsText() && IsBlank(x.Text()))) {
    ++outsideReads_;
    return Value(host.Now().Hour());
  }
  // Whole hours since midnight, counted exactly on the milliseconds rather than through a day fraction.
  if (x.IsTimestamp()) return Value(static_cast<int>(x.Timestamp().millisecond / 3'600'000));
  if (x.IsDate()) return Value(0);

  // "2026-07-21 14:30:00": the time is what follows the last blank.
  std::string t = Trim(ValorAString(x));
  if (const std::size_t blank = t.rfind(' '); blank != std::string::npos) t = Trim(t.substr(blank + 1));

  const std::size_t colon = t.find(':');
  if (colon == std::string::npos) return Rejection("Hour");
  const std::string_view hours = std::string_view(t).substr(0, colon);
  if (!EsNumericoTexto(hours)) return Rejection("Hour");
  NumberValue h = ReadNumber(hours);
  if (!(h.value >= 0.0 && h.value <= 23.0)) return Rejection("Hour");
  h.value += 0.0;  // "-0:30" reads as -0; answer 0
  return Value(h);
}

}  // namespace corvane
