// Numbers and other values written as text: the fixed-point text, the text form, the concatenation form
// and the display text.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "value/SignificantDigits.h"
#include "value/Value.h"

namespace corvane {

SignificantDigits SignificantDigitsByText(double magnitude) {
  SignificantDigits sd;
  sd.digit.fill('0');
  if (magnitude == 0.0) return sd;
  sd.zero = false;
  // Forty digits after the first are far more than a double needs to tell its 16th digit exactly.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 40);
  const char* p = buffer;
  int taken = 0;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p == '.') continue;
    if (taken < kSignificantDigits) sd.digit[taken++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
  sd.placeOfFirst = exponent;
  return sd;
}

namespace {

using Wide = unsigned __int128;

// 5^k for k = 0..23: with a 53-bit mantissa the product stays below 2^107.
constexpr std::array<std::uint64_t, 24> kPowersOfFive = [] {
  std::array<std::uint64_t, 24> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();

// floor(mantissa * 2^binaryExponent * 10^k), exactly: 10^k = 5^k * 2^k.
std::uint64_t ScaledWholePart(std::uint64_t mantissa, int binaryExponent, int k) {
  const Wide product = static_cast<Wide>(mantissa) * kPowersOfFive[static_cast<std::size_t>(k)];
  const int shift = binaryExponent + k;
  return static_cast<std::uint64_t>(shift >= 0 ? product << shift : product >> -shift);
}

}  // namespace

std::optional<SixteenDigits> SixteenDigitsByProduct(double magnitude) {
  if (!(magnitude >= 1e-7 && magnitude < 1e15)) return std::nullopt;
  // A normal double: (2^52 + stored fraction) * 2^(biased exponent - 1075).
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int binaryExponent = biased - 1075;
  // The first digit's place from the binary exponent (78913 / 2^18 is log10(2) rounded down): |value| lies in
  // [2^(b-1), 2^b) with b = biased - 1022, so the estimate can be one short; the whole part of
  // |value| * 10^(15 - place) must have exactly sixteen digits, and says which way to correct.
  int place = ((biased - 1023) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 15 - place;
    if (k < 0 || k >= static_cast<int>(kPowersOfFive.size())) return std::nullopt;
    const std::uint64_t digits = ScaledWholePart(mantissa, binaryExponent, k);
    if (digits < 1'000'000'000'000'000ULL) {
      --place;
    } else if (digits >= 10'000'000'000'000'000ULL) {
      ++place;
    } else {
      return SixteenDigits{digits, place};
    }
  }
  return std::nullopt;
}

std::optional<SignificantDigits> SignificantDigitsByProduct(double magnitude) {
  const std::optional<SixteenDigits> whole = SixteenDigitsByProduct(magnitude);
  if (!whole) return std::nullopt;
  SignificantDigits sd;
  sd.zero = false;
  sd.placeOfFirst = whole->placeOfFirst;
  std::uint64_t digits = whole->digits;
  for (int i = kSignificantDigits - 1; i >= 0; --i, digits /= 10) {
    sd.digit[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 10);
  }
  return sd;
}

namespace {

SignificantDigits DigitsOf(double magnitude) {
  if (std::optional<SignificantDigits> exact = SignificantDigitsByProduct(magnitude)) return *exact;
  return SignificantDigitsByText(magnitude);
}

// Digit `i` (1-based) of the significant digits, 0 beyond the 16th.
char DigitAt(const SignificantDigits& sd, int i) { return (i >= 1 && i <= kSignificantDigits) ? sd.digit[i - 1] : '0'; }

// Whether the significant digits after position `roundIndex` round the kept part up: a 5 or more, or a 4
// followed only by nines up to the 16th digit (the double nearest to 2.675 reads 2.674999..., a 4 and nines).
bool RoundsUp(const SignificantDigits& sd, int roundIndex) {
  const char first = DigitAt(sd, roundIndex);
  if (first >= '5') return true;
  if (first != '4' || roundIndex >= kSignificantDigits) return false;
  for (int i = roundIndex + 1; i <= kSignificantDigits; ++i) {
    if (DigitAt(sd, i) != '9') return false;
  }
  return true;
}

// The digits of |value| * 10^decimals rounded half away from zero to a whole number, without leading zeros
// ("" for zero).
std::string ScaledRoundedDigits(const SignificantDigits& sd, int decimals) {
  std::string out;
  if (sd.zero) return out;
  // Index of the digit whose place is 10^-decimals: the last one kept.
  const long long lastKept = static_cast<long long>(sd.placeOfFirst) + decimals + 1;
  if (lastKept < 0) return out;
  out.reserve(static_cast<std::size_t>(lastKept) + 1);
  for (long long i = 1; i <= lastKept; ++i) out.push_back(DigitAt(sd, static_cast<int>(i)));
  if (lastKept < kSignificantDigits && RoundsUp(sd, static_cast<int>(lastKept) + 1)) {
    int i = static_cast<int>(out.size()) - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) {
      ++out[i];
    } else {
      out.insert(out.begin(), '1');
    }
  }
  const std::size_t firstNonZero = out.find_first_not_of('0');
  out.erase(0, firstNonZero == std::string::npos ? out.size() : firstNonZero);
  return out;
}

std::string Stars(int width) { return std::string(static_cast<std::size_t>(width > 0 ? width : 0), '*'); }

}  // namespace

std::string FixedPointTextThroughDigitCharacters(double value, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (!std::isfinite(value)) return Stars(20);
  const std::string scaled = ScaledRoundedDigits(DigitsOf(std::fabs(value)), decimals);
  const auto d = static_cast<std::size_t>(decimals);
  std::string text;
  if (!scaled.empty() && std::signbit(value)) text.push_back('-');
  if (scaled.size() > d) {
    text.append(scaled, 0, scaled.size() - d);
  } else {
    text.push_back('0');
  }
  if (d > 0) {
    text.push_back('.');
    if (scaled.size() < d) text.append(d - scaled.size(), '0');
    text.append(scaled.size() > d ? std::string_view(scaled).substr(scaled.size() - d) : std::string_view(scaled));
  }
  return text;
}

namespace {

constexpr std::array<std::uint64_t, 17> kPowersOfTenWhole = [] {
  std::array<std::uint64_t, 17> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}();

// |value| * 10^decimals rounded as ScaledRoundedDigits rounds, from the sixteen digits as one number, when it
// keeps at most sixteen of them: up when the digit after the last kept one is 5 or more, or a 4 followed only
// by nines up to the sixteenth digit.
std::optional<std::uint64_t> ScaledRoundedWhole(const SixteenDigits& sixteen, int decimals) {
  const int kept = sixteen.placeOfFirst + decimals + 1;  // digits of the sixteen that are kept
  if (kept < 0 || kept > kSignificantDigits) return std::nullopt;
  const int dropped = kSignificantDigits - kept;
  if (dropped == 0) return sixteen.digits;
  const std::uint64_t unit = kPowersOfTenWhole[static_cast<std::size_t>(dropped)];
  const std::uint64_t rest = sixteen.digits % unit;
  // "4 then nines" needs digits after the 4 within the sixteen: with one digit dropped, a 4 stays down.
  const bool roundsUp = rest >= 5 * (unit / 10) - (dropped > 1 ? 1 : 0);
  return sixteen.digits / unit + (roundsUp ? 1 : 0);
}

}  // namespace

// Report amounts (magnitudes from 1e-7 to 1e15, up to sixteen decimals) are written from the whole number of
// their rounded digits without any intermediate text; the rest through the digit characters.
std::string FixedPointTextTrimmed(double value, int decimals) {
  if (decimals < 0 || decimals > 16 || !std::isfinite(value)) {
    return FixedPointTextThroughDigitCharacters(value, decimals);
  }
  const std::optional<SixteenDigits> sixteen = SixteenDigitsByProduct(std::fabs(value));
  const std::optional<std::uint64_t> scaled = sixteen ? ScaledRoundedWhole(*sixteen, decimals) : std::nullopt;
  if (!scaled) return FixedPointTextThroughDigitCharacters(value, decimals);
  // At most 17 digits, a sign, a point and a leading zero.
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  std::uint64_t rest = *scaled;
  for (int i = 0; i < decimals; ++i, rest /= 10) *--p = static_cast<char>('0' + rest % 10);
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (*scaled != 0 && std::signbit(value)) *--p = '-';
  return std::string(p, end);
}

std::string FixedPointText(double value, int decimals, int width) {
  if (!std::isfinite(value)) return Stars(width);
  std::string text = FixedPointTextTrimmed(value, decimals);
  if (static_cast<int>(text.size()) > width) return Stars(width);
  text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

static bool IsWhole(double v) { return !std::isfinite(v) || IsWholeNumber(v); }

int DisplayWidth(double value) { return (value >= -999999999.0 && value <= 9999999999.0) ? 10 : 20; }

static std::string NumberTextFormString(const NumberValue& n) {
  if (IsWhole(n.value)) {
    // A whole number is written without decimals whatever its decimal count; beyond 20 positions it
    // cannot be written at all.
    std::string text = FixedPointTextTrimmed(n.value, 0);
    return text.size() > 20 ? Stars(20) : text;
  }
  return FixedPointTextTrimmed(n.value, n.decimals);
}

static void AppendTwoDigits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

static std::string DateDisplay(const DateValue& date) {
  if (date.Empty()) return "  /  /  ";
  const CivilDate c = CivilFromJulianDay(date.julianDay);
  std::string out;
  AppendTwoDigits(out, c.month);
  out.push_back('/');
  AppendTwoDigits(out, c.day);
  out.push_back('/');
  AppendTwoDigits(out, c.year % 100);
  return out;
}

static std::string TimestampDisplay(const TimestampValue& stamp) {
  std::string out = DateDisplay(DateValue{stamp.julianDay});
  if (stamp.Empty()) return out + "   :  :  .   ";
  const std::int64_t ms = stamp.millisecond;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  return out + buffer;
}

std::string ValorAString(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil: return {};
    case Kind::Text: return value.Text();
    case Kind::Number: return NumberTextFormString(value.Num());
    case Kind::Logical: return value.Logical() ? "1" : "";
    case Kind::Date: return Trim(DateDisplay(value.Date()));
    case Kind::Timestamp: return Trim(TimestampDisplay(value.Timestamp()));
    case Kind::Array:
    case Kind::Hash:
    case Kind::Object: return {};
  }
  return {};
}

std::string ValorATexto(const Value& value) {
  if (value.IsLogical()) return value.Logical() ? "true" : "false";
  return ValorAString(value);
}

// The display field of a number: its integer positions, then the point and its decimals.
static int NumberDisplayWidth(const NumberValue& n) {
  const int decimals = std::min(n.decimals, kMaxDecimals);
  return DisplayWidth(n.value) + (decimals > 0 ? decimals + 1 : 0);
}

// A number that is not whole writes the same digits in both texts; the display pads them to its field.
NumberTexts NumberTextAndDisplay(const NumberValue& n) {
  const int width = NumberDisplayWidth(n);
  if (IsWhole(n.value)) return {NumberTextFormString(n), FixedPointText(n.value, n.decimals, width)};
  NumberTexts texts{FixedPointTextTrimmed(n.value, n.decimals), {}};
  if (static_cast<int>(texts.text.size()) > width) {
    texts.display = Stars(width);
  } else {
    texts.display.reserve(static_cast<std::size_t>(width));
    texts.display.assign(static_cast<std::size_t>(width) - texts.text.size(), ' ').append(texts.text);
  }
  return texts;
}

std::string DisplayText(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil: return "NIL";
    case Kind::Logical: return value.Logical() ? ".T." : ".F.";
    case Kind::Text: return value.Text();
    case Kind::Number: {
      const NumberValue& n = value.Num();
      return FixedPointText(n.value, n.decimals, NumberDisplayWidth(n));
    }
    case Kind::Date: return DateDisplay(value.Date());
    case Kind::Timestamp: return TimestampDisplay(value.Timestamp());
    case Kind::Array:
    case Kind::Hash:
    case Kind::Object: return {};
  }
  return {};
}

}  // namespace corvane
