// Code 39 (ISO/IEC 16388): the 43 data characters 0-9, A-Z, space and - . $ / + %, between the start
// and stop character "*", with or without the modulo 43 check character.
//
// Built: wide elements 3 modules, narrow elements and the inter-character gap 1 module, quiet zones
// of 10 modules. Not built: Full ASCII Code 39 (lower case and control characters through shift
// pairs); lower-case content is refused, not upper-cased.
//
//   LinearSymbol symbol = corvane::BuildCode39("CODE 39", /*withCheck=*/true);
//   // symbol.text == "CODE 39R", symbol.bits: 10 characters of 16 modules, less the last gap
#pragma once

#include <array>
#include <string_view>

#include "barcode/linear/LinearSymbol.h"

namespace corvane {

inline constexpr std::string_view kCode39Invalido = "CODE39 admite digitos, letras mayusculas, espacio y - . $ / + %.";

[[nodiscard]] LinearSymbol BuildCode39(std::string_view content, bool withCheck);

namespace code39_internal {

// One row of the character table: the character, its value for the check character, and its nine
// elements (bar, space, bar, ... bar), 1 for a wide element and 0 for a narrow one.
struct Code39Row {
  char character;
  int value;
  std::string_view elements;
};
extern const std::array<Code39Row, 44> s_code39;  // the 43 data characters, then "*"

// The value of a data character, or -1 for a character outside the set ("*" included).
[[nodiscard]] int ValueOf(char character);

}  // namespace code39_internal
}  // namespace corvane
