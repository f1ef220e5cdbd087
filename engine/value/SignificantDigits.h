// The first sixteen significant digits of a double's exact decimal expansion, cut (not rounded): what the
// engine's fixed-point text rounds from. Two routes give the same digits: one writes the expansion with
// std::to_chars and reads it back (any magnitude), the other multiplies the double's binary form exactly in
// 128-bit integers (the magnitudes report amounts have), about twenty times cheaper.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

inline constexpr int kSignificantDigits = 16;

struct SignificantDigits {
  std::array<char, kSignificantDigits> digit{};  // '0'..'9'
  int placeOfFirst = 0;                          // the power of ten of the first digit
  bool zero = true;

  friend bool operator==(const SignificantDigits&, const SignificantDigits&) = default;
};

// The same sixteen digits as one whole number (10^15 <= digits < 10^16) and the place of the first.
struct SixteenDigits {
  std::uint64_t digits = 0;
  int placeOfFirst = 0;
};
[[nodiscard]] std::optional<SixteenDigits> SixteenDigitsByProduct(double magnitude);

// The fixed-point text as the general route writes it, from the digit characters; FixedPointTextTrimmed
// answers the same, for the magnitudes of report amounts from the whole number directly.
[[nodiscard]] std::string FixedPointTextThroughDigitCharacters(double value, int decimals);

// Any finite magnitude >= 0, through its written expansion.
[[nodiscard]] SignificantDigits SignificantDigitsByText(double magnitude);
// From 1e-7 to below 1e15, by exact integer arithmetic; nothing outside that range.
[[nodiscard]] std::optional<SignificantDigits> SignificantDigitsByProduct(double magnitude);

}  // namespace corvane
