// Linear barcode symbologies: module strings for EAN-13 and EAN-8 (ISO/IEC 15420)
// and Code 128 with its GS1 form (ISO/IEC 15417).
//
// Subset built here:
//   - EAN-13 and EAN-8 without add-on symbols; the caller supplies all digits,
//     check digit included (the check digit functions compute it).
//   - Code 128 using code sets B and C only (code set A is never selected), so
//     content is limited to printable ASCII (bytes 32-126). In the GS1 form the
//     symbol opens with FNC1 and every group separator byte (29) becomes FNC1.
//
// A module string holds one character per module of the narrowest element width,
// leftmost first: "1" is a dark module (bar), "0" a light one (space). Quiet zones
// are not part of it.
//
//   std::string bits = corvane::Ean13Bits("1234567890128");   // 95 modules
//   std::vector<int> values = corvane::Code128Values("AB12345", false);
//   // values == {104, 33, 34, 17, 99, 23, 45, 7, 106}
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// ---- EAN-13 / EAN-8 -------------------------------------------------------

// One row of the number set table: the 7-module patterns of a digit in
// number sets A, B and C.
struct EanNumberSetRow {
  std::string_view setA;
  std::string_view setB;
  std::string_view setC;
};

// Number sets A, B and C, indexed by digit 0-9.
extern const std::array<EanNumberSetRow, 10> kEanNumberSets;

// Number set (A or B) of EAN-13 digits 2 to 7, indexed by the leading digit.
extern const std::array<std::string_view, 10> kEan13LeadingDigitParity;

// GS1 modulo-10 check digit of the first 12 digits of `digits` (weights
// 1, 3, 1, 3, ... from the left). Requires ASCII digits; reads at most 12.
[[nodiscard]] int Ean13CheckDigit(std::string_view digits);

// Check digit of the first 7 digits of `digits` (weights 3, 1, 3, ... from the
// left). Requires ASCII digits; reads at most 7.
[[nodiscard]] int Ean8CheckDigit(std::string_view digits);

// 95-module string of a 13-digit text (check digit included).
// Requires exactly 13 ASCII digits.
[[nodiscard]] std::string Ean13Bits(std::string_view digits13);

// 67-module string of an 8-digit text (check digit included).
// Requires exactly 8 ASCII digits.
[[nodiscard]] std::string Ean8Bits(std::string_view digits8);

// ---- Code 128 -------------------------------------------------------------

// Special symbol character values of Code 128.
inline constexpr int kCode128CodeC = 99;
inline constexpr int kCode128CodeB = 100;
inline constexpr int kCode128Fnc1 = 102;
inline constexpr int kCode128StartB = 104;
inline constexpr int kCode128StartC = 105;
inline constexpr int kCode128Stop = 106;

// Bar and space widths of symbol character values 0-106, bar first
// (6 widths, 11 modules; Stop has 7 widths, 13 modules).
extern const std::array<std::string_view, 107> kCode128Patterns;

// Number of consecutive ASCII digits in `text` starting at the 1-based
// `position`; 0 when the position is past the end or holds no digit.
[[nodiscard]] std::size_t DigitRun(std::string_view text, std::size_t position);

// Widths to modules: the i-th width w (from 1) gives w "1"s when i is odd and
// w "0"s when i is even. Requires digit widths.
[[nodiscard]] std::string PatternBits(std::string_view widths);

// The symbol character values of `text`: start, data (with code set switches
// and FNC1), check symbol and Stop. Empty when a byte cannot be encoded
// (outside 32-126, except 29 in the GS1 form).
[[nodiscard]] std::vector<int> Code128Values(std::string_view text, bool gs1);

// Module string of `text`, or "" when it cannot be encoded.
[[nodiscard]] std::string Code128Bits(std::string_view text, bool gs1);

}  // namespace corvane
