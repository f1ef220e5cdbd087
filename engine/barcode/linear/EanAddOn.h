// EAN/UPC two- and five-digit add-on symbols (ISO/IEC 15420 Annex, "add-on symbols") and the main
// symbols that carry them: EAN-13 and EAN-8 under their own type names, UPC-A and UPC-E (Upc.h).
//
// The content is written as the main symbol's digits, "+", then the 2 or 5 add-on digits:
// "5901234123457+12". The add-on follows the main symbol after a light gap as wide as the main
// symbol's own right quiet zone (7 modules for EAN-13, EAN-8 and UPC-E, 9 for UPC-A), and its own
// quiet zone on the right is 5 modules.
//
//   LinearSymbol symbol = corvane::BuildEanWithAddOn("590123412345+12", /*ean13=*/true);
//   // symbol.text == "5901234123457+12", 95 + 7 + 20 modules
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "barcode/linear/LinearSymbol.h"

namespace corvane {

inline constexpr char kAddOnSeparator = '+';
inline constexpr std::string_view kAddOnLongitud = "El complemento debe contener 2 o 5 digitos.";
inline constexpr int kAddOnQuietZone = 5;

// EAN-13 (`ean13`) or EAN-8 content with its required add-on.
[[nodiscard]] LinearSymbol BuildEanWithAddOn(std::string_view content, bool ean13);

// Splits "main+addon" at the first separator; `addOn` is empty when there is none. False when an
// add-on is written but is not 2 or 5 digits.
[[nodiscard]] bool SplitAddOn(std::string_view content, std::string_view& main, std::string_view& addOn);

// Appends the gap (the main symbol's right quiet zone) and the add-on's modules to `symbol`, and its
// digits (after the separator) to its text; the right quiet zone becomes the add-on's.
void AppendAddOn(LinearSymbol& symbol, std::string_view addOn);

namespace addon_internal {
// Number sets of the add-on digits, by the two-digit value modulo 4 ...
extern const std::array<std::string_view, 4> s_two_digit_parity;
// ... and by the five-digit check value.
extern const std::array<std::string_view, 10> s_five_digit_parity;
}  // namespace addon_internal

}  // namespace corvane
