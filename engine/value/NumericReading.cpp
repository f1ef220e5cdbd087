// Which values count as numbers, and how a value is read as one.
//
// The engine reads every number through its text form, so a number is always used rounded to its own
// decimal count (the quotient 1/3 carries 2 decimals and reads as 0.33). Formatting and re-reading a text
// for every operand would dominate per-record evaluation, so numbers take an arithmetic route that is
// proven (by test, over millions of values) to give exactly what the text route gives.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "value/Value.h"

namespace corvane {

bool EsNumericoTexto(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (IsBlank(t)) return false;
  bool sawDigit = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      sawDigit = true;
    } else if (c == '+' || c == '-') {
      if (i != 0) return false;
    } else if (c != '.' && c != ',') {
      return false;
    }
  }
  return sawDigit;
}

bool EsNumerico(const Value& value) {
  if (value.IsNumber()) return true;
  if (const std::string* text = value.IfText()) return EsNumericoTexto(*text);
  return false;
}

NumberValue ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsTrimSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t start = i;
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      sawDigit = true;
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  NumberValue n;
  if (sawDigit) {
    // from_chars rounds correctly, so the value is the double nearest to the digits read.
    const auto result = std::from_chars(text.data() + start, text.data() + i, n.value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
      // Too large (or too small) for a double: strtod answers infinity (or the nearest tiny value).
      n.value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
    }
    if (negative) n.value = -n.value;
  }
  const std::size_t point = text.find('.');
  n.decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return n;
}

NumberValue NumericReadingThroughText(const NumberValue& number) { return ReadNumber(ValorAString(Value(number))); }

// Exact powers of ten: every one up to 10^22 is a double without rounding.
static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A value that is no short decimal (a product or quotient of amounts), read at d decimals: its text form keeps
// 16 significant digits, cut, and rounds them half away from zero at the d-th decimal (a 4 followed by nines to
// the 16th digit counts as a half), so the digits shown are M, the whole number nearest to |v| * 10^d, and the
// reading is the double nearest to M / 10^d, which is their quotient. Both the cut and the product's rounding
// move |v| * 10^d by less than 10^-15 of itself; away from a half by more than 10^-14 of itself, every route
// therefore rounds to the same M. With M below 10^15 the 16 digits reach past the d-th decimal. Nothing else.
static std::optional<double> RoundedFarFromHalf(double v, int d) {
  const double scaled = std::fabs(v) * kPowersOfTen[d];
  if (!(scaled >= 1.0 && scaled < 1e15)) return std::nullopt;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= scaled * 1e-14) return std::nullopt;
  const double m = fraction < 0.5 ? whole : whole + 1.0;
  return std::copysign(m / kPowersOfTen[d], v);
}

// The arithmetic route for what the inline one in Value.h leaves: whole numbers from 10^15 on, fractions and
// what is not a number. When the value is the double nearest to M / 10^d for a whole M with at most 15 digits,
// its fixed-point text shows exactly the digits of M (the 16-digit cut leaves at least one digit beyond the
// d-th decimal, and the value's error is below one unit of the 16th digit, so it rounds back to M), and
// reading that text gives the double nearest to M / 10^d, which is the value itself. Anything else, rare
// in reports, goes through the text.
NumberValue NumericReadingBeyondSmallWholes(const NumberValue& number) {
  const double v = number.value;
  if (IsWholeNumber(v)) return NumericReadingThroughText(number);  // 10^15 and beyond, or infinite
  const int d = number.decimals;
  if (d >= 1 && d <= 22) {
    const double m = NearbyIntBelow2To52(v * kPowersOfTen[d]);
    if (std::fabs(m) >= 1.0 && std::fabs(m) < 1e15 && m / kPowersOfTen[d] == v) return NumberValue{v, d};
    if (const std::optional<double> rounded = RoundedFarFromHalf(v, d)) return NumberValue{*rounded, d};
  }
  return NumericReadingThroughText(number);
}

NumberValue NumericReading(const Value& value) {
  if (value.IsNumber()) return NumericReadingOfNumber(value.Num());
  if (const std::string* text = value.IfText()) return ReadNumber(*text);
  return ReadNumber(ValorAString(value));
}

}  // namespace corvane
