// Numeric functions (Abs, Int, Round, Exp10, Val, Max, RGB) and Str, with the library's number text.
//
// Every numeric function reads its arguments through their text form, so a computed number enters with only
// the decimals it carries: 2/3 carrying 2 decimals enters Round as 0.67.
#include <algorithm>
#include <cmath>
#include <string>

#include "funciones/ArgumentCoercion.h"
#include "funciones/TFuncFormulas.h"
#include "value/Limits.h"

namespace corvane {

// ---- Shared coercions ----------------------------------------------------------------------------------------

namespace funciones {

double WholeNumberReading(const Value& value) { return std::trunc(NumericReading(value).value); }

long long WholeCountReading(const Value& value) {
  // Far beyond any text length, yet far from the ends of long long, so callers may add and subtract freely.
  constexpr double kSaturation = 1e18;
  const double whole = WholeNumberReading(value);
  if (!(whole > -kSaturation)) return static_cast<long long>(-kSaturation);
  if (!(whole < kSaturation)) return static_cast<long long>(kSaturation);
  return static_cast<long long>(whole);
}

std::string NumeroATexto(double value, long long decimals) {
  constexpr std::size_t kField = 30;
  // "0." and the decimals alone would not fit: answer the overflow without writing the digits.
  if (decimals > static_cast<long long>(kField) - 2) return std::string(kField, '*');
  std::string text = FixedPointTextTrimmed(value, static_cast<int>(std::max(0LL, decimals)));
  return text.size() > kField ? std::string(kField, '*') : text;
}

}  // namespace funciones

namespace {

using funciones::NumeroATexto;
using funciones::TextArg;
using funciones::WholeCountReading;
using funciones::WholeNumberReading;

// Exact powers of ten up to 10^22; beyond them the nearest double.
double PowerOfTen(long long n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0 && n <= 22) return kExact[n];
  return std::pow(10.0, static_cast<double>(n));
}

// Rounds half away from zero at the k-th decimal (negative k: tens, hundreds, ...).
//
// The scaled value is nudged up by the factor 1 + 2^-52 before the fraction is dropped, so that a value a
// hair below the half (1.005 is held as 1.00499999999999989...) still rounds away from zero. The nudge is
// only meant for such hairs: a value that is already whole at the requested precision is answered as it
// is, because at 2^51 and above the factor alone adds half a unit or more and would turn a whole number
// into the next one.
double RoundHalfAwayFromZero(const NumberValue& v, long long k) {
  if (v.value == 0.0 || !std::isfinite(v.value)) return v.value;
  // The text that v was read from shows no digit beyond its decimal count.
  if (k >= v.decimals) return v.value;
  const double scale = PowerOfTen(k >= 0 ? k : -k);
  if (k < 0 && !std::isfinite(scale)) return 0.0;
  const double scaled = k >= 0 ? v.value * scale : v.value / scale;
  if (!std::isfinite(scaled) || IsWholeNumber(scaled)) return v.value;
  const double nudged = (std::fabs(scaled) + 0.5) * (1.0 + 0x1p-52);
  const double whole = std::copysign(std::trunc(nudged), v.value);
  return k >= 0 ? whole / scale : whole * scale;
}

// The longest decimal count whose text still fits the text limit, with room for the sign, the integer digits
// of the largest double and the point.
constexpr long long kMaxResultDecimals = static_cast<long long>(kMaxTextBytes) - 320;

// ExtraerNumeroInicial: the leading number of a text, as the prefix a number reading may take: a sign only
// first, digits, and the first "."; "0" when no digit is there.
std::string_view ExtraerNumeroInicial(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsTrimSpace(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t begin = i;
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      sawDigit = true;
    } else if ((c == '+' || c == '-') && i == begin) {
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  return sawDigit ? text.substr(begin, i - begin) : std::string_view("0");
}

// The greater-than of the formula language between two values of one kind, taken as they are (numeric texts
// stay texts). Values of different kinds, and kinds without an order (nil, arrays, hashes, objects), never
// compare greater: the library answers every input and never raises.
bool IsGreater(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Number: return NumericReadingOfNumber(a.Num()).value > NumericReadingOfNumber(b.Num()).value;
    case Kind::Text: return CompareTextPrefix(a.Text(), b.Text()) > 0;
    case Kind::Logical: return a.Logical() && !b.Logical();
    case Kind::Date: return a.Date().julianDay > b.Date().julianDay;
    case Kind::Timestamp: {
      const TimestampValue& l = a.Timestamp();
      const TimestampValue& r = b.Timestamp();
      return l.julianDay != r.julianDay ? l.julianDay > r.julianDay : l.millisecond > r.millisecond;
    }
    case Kind::Nil:
    case Kind::Array:
    case Kind::Hash:
    case Kind::Object: return false;
  }
  return false;
}

// NormalizarComponenteColor: the whole-number reading limited to 0..255.
int NormalizarComponenteColor(const Value& x) {
  return static_cast<int>(std::clamp(WholeNumberReading(x), 0.0, 255.0));
}

}  // namespace

Value TFuncFormulas::Abs(const Value& x) {
  if (!EsNumerico(x)) return Value("[Funcion Abs no valida]");
  const NumberValue reading = NumericReading(x);
  const int decimals = x.IsNumber() ? x.Decimals() : reading.decimals;
  return Value::Number(std::fabs(reading.value), decimals);
}

Value TFuncFormulas::Int(const Value& x) {
  if (!EsNumerico(x)) return Value("[Funcion Int no valida]");
  return Value::Integer(WholeNumberReading(x) + 0.0);
}

Value TFuncFormulas::Round(const Value& x, const Value& decimals) {
  if (!EsNumerico(x) || !EsNumerico(decimals)) return Value("[Funcion Round no valida]");
  const long long k = WholeCountReading(decimals);
  // The result carries k decimals; its text would be larger than any text the library builds.
  if (k > kMaxResultDecimals) return Value("[Funcion Round no valida]");
  const double rounded = RoundHalfAwayFromZero(NumericReading(x), k) + 0.0;
  if (k <= 0) return Value::Integer(rounded);
  return Value::Number(rounded, static_cast<int>(k));
}

Value TFuncFormulas::Exp10(const Value& x) {
  if (!EsNumerico(x)) return Value("[Funcion Exp10 no valida]");
  const double exponent = NumericReading(x).value;
  double result = 0.0;
  if (IsWholeNumber(exponent) && std::fabs(exponent) <= 22) {
    // Exact for whole exponents: 10^-n as 1 / 10^n is the double nearest to the decimal.
    const double power = PowerOfTen(static_cast<long long>(std::fabs(exponent)));
    result = exponent >= 0 ? power : 1.0 / power;
  } else {
    result = std::pow(10.0, exponent);
  }
  if (IsWholeNumber(result)) return Value::Integer(result);
  return Value::Number(result, 2);
}

Value TFuncFormulas::Val(const Value& x) {
  const TextArg text(x);
  return Value(ReadNumber(ExtraerNumeroInicial(text.view())));
}

Value TFuncFormulas::Max(std::span<const Value> values) {
  if (values.empty()) return Value();
  const Value* greatest = &values.front();
  for (const Value& candidate : values.subspan(1)) {
    if (IsGreater(candidate, *greatest)) greatest = &candidate;
  }
  return *greatest;
}

Value TFuncFormulas::MaxArray(const Value& values) {
  const Array* elements = values.IfArray();
  return elements ? Max(*elements) : Value();
}

Value TFuncFormulas::RGB(const Value& r, const Value& g, const Value& b) {
  if (r.IsNil() || g.IsNil() || b.IsNil()) return Value("[Funcion RGB no valida]");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const Value* component : {&r, &g, &b}) {
    const int c = NormalizarComponenteColor(*component);
    text.push_back(kHex[c / 16]);
    text.push_back(kHex[c % 16]);
  }
  return Value(std::move(text));
}

Value TFuncFormulas::Str(const Value& x, const Value& width, const Value& decimals) {
  // A width without a numeric test: a non-numeric width reads as 0 and gives the empty text.
  const long long w = width.IsNil() ? 10 : WholeCountReading(width);
  const long long k = decimals.IsNil() ? 0 : std::max(0LL, WholeCountReading(decimals));
  if (w <= 0) return Value("");
  if (w > static_cast<long long>(kMaxTextBytes)) return Value("[Funcion Str no valida]");
  const auto field = static_cast<std::size_t>(w);
  if (x.IsNil() || (x.IsText() && IsBlank(x.Text()))) return Value(std::string(field, ' '));
  if (!EsNumerico(x)) return Value("[Funcion Str no valida]");
  std::string text = NumeroATexto(NumericReading(x).value, k);
  if (text.size() > field) return Value(std::string(field, '*'));
  text.insert(0, field - text.size(), ' ');
  return Value(std::move(text));
}

}  // namespace corvane
