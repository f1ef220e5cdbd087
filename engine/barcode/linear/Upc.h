// UPC-A and UPC-E (ISO/IEC 15420), each with an optional 2- or 5-digit add-on after "+" (EanAddOn.h).
//
// UPC-A: 11 digits (the check digit is added) or 12 (verified); drawn as the EAN-13 symbol of the
// same number with a leading 0. Quiet zones 9 and 9 modules.
// UPC-E: the zero-suppressed form of a UPC-A number of number system 0 or 1. Accepted as 6 digits
// (number system 0, check digit added), 7 (number system first, check digit added), 8 (number system,
// six digits, check digit verified), or as an 11- or 12-digit UPC-A number that the suppression rules
// can shorten. The check digit is the UPC-A number's and is drawn only through the parity of the six
// digits. Six digits that the suppression rules would never produce (the zeros could have been
// suppressed in another position, as in 0120034) are refused, since each UPC-A number has one UPC-E
// form. Quiet zones 9 and 7 modules.
//
//   corvane::UpcEToUpcA("0123456")  == "01234500006"   (number system, then 10 digits, no check)
//   corvane::UpcAToUpcE("01234500006") == "0123456"
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "barcode/linear/LinearSymbol.h"

namespace corvane {

inline constexpr std::string_view kUpcALongitud = "UPC-A debe contener 11 o 12 digitos.";
inline constexpr std::string_view kUpcAControl = "Digito de control UPC-A no valido.";
inline constexpr std::string_view kUpcELongitud =
    "UPC-E debe contener 6, 7 u 8 digitos o un UPC-A que se pueda abreviar.";
inline constexpr std::string_view kUpcESistema = "UPC-E admite solo los sistemas de numeracion 0 y 1.";
inline constexpr std::string_view kUpcEControl = "Digito de control UPC-E no valido.";
inline constexpr std::string_view kUpcEForma = "UPC-E no valido: esos digitos no son la forma abreviada de un UPC-A.";

[[nodiscard]] LinearSymbol BuildUpcA(std::string_view content);
[[nodiscard]] LinearSymbol BuildUpcE(std::string_view content);

// Zero-suppression rules. UpcEToUpcA: number system and six digits (7 digits) to the number system
// and the ten digits of the UPC-A number (11 digits, no check digit). UpcAToUpcE: the reverse, or ""
// when the UPC-A number has no UPC-E form. Both require ASCII digits.
[[nodiscard]] std::string UpcEToUpcA(std::string_view system6);
[[nodiscard]] std::string UpcAToUpcE(std::string_view upcA11);

// UPC-E's 51 modules for number system, six digits and check digit (8 digits).
[[nodiscard]] std::string UpcEBits(std::string_view digits8);

namespace upc_internal {
// Number sets (A odd, B even parity) of the six digits for number system 0, by check digit; number
// system 1 uses the other set in every position.
extern const std::array<std::string_view, 10> s_upce_parity;
}  // namespace upc_internal

}  // namespace corvane
