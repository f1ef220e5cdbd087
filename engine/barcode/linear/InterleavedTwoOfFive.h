// Interleaved 2 of 5 (ISO/IEC 16390) and its GS1 form ITF-14 (GS1, section 5.3 of its barcode rules).
//
// Built: digits in pairs, the first digit of a pair in the bars and the second in the spaces; an odd
// digit count gets a leading zero; wide elements 3 modules, narrow 1; quiet zones of 10 modules and
// bearer bars of 5 modules above and below. ITF-14 takes 13 digits (the GS1 check digit is added) or
// 14 (the check digit is verified). Plain ITF adds no check digit.
//
//   LinearSymbol itf14 = corvane::BuildItf14("1234567890123");   // text "12345678901231"
#pragma once

#include <array>
#include <string_view>

#include "barcode/linear/LinearSymbol.h"

namespace corvane {

inline constexpr std::string_view kItfDigitos = "ITF admite solo digitos.";
inline constexpr std::string_view kItf14Longitud = "ITF-14 debe contener 13 o 14 digitos.";
inline constexpr std::string_view kItf14Control = "Digito de control ITF-14 no valido.";

[[nodiscard]] LinearSymbol BuildItf(std::string_view content);
[[nodiscard]] LinearSymbol BuildItf14(std::string_view content);

namespace itf_internal {
// Digit patterns (the standard's Table 1): the five elements of each digit, 1 = wide.
extern const std::array<std::string_view, 10> s_itf_digits;
}  // namespace itf_internal

}  // namespace corvane
