// EAN/UPC add-on symbols after ISO/IEC 15420. See the header.
#include "barcode/linear/EanAddOn.h"

#include <algorithm>

#include "barcode/BarcodeRefusals.h"
#include "barcode/linear/LinearSymbologies.h"

namespace corvane {
namespace addon_internal {

const std::array<std::string_view, 4> s_two_digit_parity = {{"AA", "AB", "BA", "BB"}};

// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<std::string_view, 10> s_five_digit_parity = {{
    /* 0 */ "BBAAA", /* 1 */ "BABAA", /* 2 */ "BAABA", /* 3 */ "BAAAB", /* 4 */ "ABBAA",
    /* 5 */ "AABBA", /* 6 */ "AAABB", /* 7 */ "ABABA", /* 8 */ "ABAAB", /* 9 */ "AABAB",
}};
// clang-format on

}  // namespace addon_internal

namespace {

constexpr std::string_view kAddOnStart = "1011";
constexpr std::string_view kAddOnDelineator = "01";

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digit(char c) { return c - '0'; }

}  // namespace

bool SplitAddOn(std::string_view content, std::string_view& main, std::string_view& addOn) {
  const std::size_t separator = content.find(kAddOnSeparator);
  main = content.substr(0, separator);
  addOn = separator == std::string_view::npos ? std::string_view() : content.substr(separator + 1);
  if (separator == std::string_view::npos) return true;
  return (addOn.size() == 2 || addOn.size() == 5) && AllDigits(addOn);
}

namespace {

// Appends the add-on's modules to `bits`.
void AppendAddOnBits(std::string& bits, std::string_view digits) {
  std::string_view parity;
  if (digits.size() == 2) {
    parity = addon_internal::s_two_digit_parity[(Digit(digits[0]) * 10 + Digit(digits[1])) % 4];
  } else {
    // Check value: 3 x (digits 1, 3, 5) + 9 x (digits 2, 4), modulo 10; it is not drawn.
    const int check =
        (3 * (Digit(digits[0]) + Digit(digits[2]) + Digit(digits[4])) + 9 * (Digit(digits[1]) + Digit(digits[3]))) % 10;
    parity = addon_internal::s_five_digit_parity[check];
  }
  bits += kAddOnStart;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) bits += kAddOnDelineator;
    const EanNumberSetRow& row = kEanNumberSets[Digit(digits[i])];
    bits += parity[i] == 'A' ? row.setA : row.setB;
  }
}

}  // namespace

void AppendAddOn(LinearSymbol& symbol, std::string_view addOn) {
  symbol.bits.reserve(symbol.bits.size() + static_cast<std::size_t>(symbol.rightQuiet) + 4 + 9 * addOn.size());
  symbol.bits.append(static_cast<std::size_t>(symbol.rightQuiet), '0');
  AppendAddOnBits(symbol.bits, addOn);
  symbol.text += kAddOnSeparator;
  symbol.text += addOn;
  symbol.rightQuiet = kAddOnQuietZone;
}

LinearSymbol BuildEanWithAddOn(std::string_view content, bool ean13) {
  std::string_view main, addOn;
  if (!SplitAddOn(content, main, addOn) || addOn.empty()) return LinearRefusal(kAddOnLongitud);
  const std::size_t length = ean13 ? 13 : 8;
  if (!AllDigits(main) || (main.size() != length - 1 && main.size() != length))
    return LinearRefusal(ean13 ? barcode_refusals::kEan13Length : barcode_refusals::kEan8Length);
  const int check = ean13 ? Ean13CheckDigit(main) : Ean8CheckDigit(main);
  if (main.size() == length && Digit(main[length - 1]) != check)
    return LinearRefusal(ean13 ? barcode_refusals::kEan13CheckDigit : barcode_refusals::kEan8CheckDigit);
  LinearSymbol symbol;
  symbol.text = std::string(main.substr(0, length - 1)) + static_cast<char>('0' + check);
  symbol.bits = ean13 ? Ean13Bits(symbol.text) : Ean8Bits(symbol.text);
  symbol.leftQuiet = ean13 ? 11 : 7;
  symbol.rightQuiet = 7;
  AppendAddOn(symbol, addOn);
  return symbol;
}

}  // namespace corvane
