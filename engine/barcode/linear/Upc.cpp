// UPC-A and UPC-E after ISO/IEC 15420. See the header.
#include "barcode/linear/Upc.h"

#include "barcode/gs1/Gs1ElementStrings.h"

#include <algorithm>

#include "barcode/linear/EanAddOn.h"
#include "barcode/linear/InterleavedTwoOfFive.h"
#include "barcode/linear/LinearSymbologies.h"

namespace corvane {
namespace upc_internal {

// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<std::string_view, 10> s_upce_parity = {{
    /* 0 */ "BBBAAA", /* 1 */ "BBABAA", /* 2 */ "BBAABA", /* 3 */ "BBAAAB", /* 4 */ "BABBAA",
    /* 5 */ "BAABBA", /* 6 */ "BAAABB", /* 7 */ "BABABA", /* 8 */ "BABAAB", /* 9 */ "BAABAB",
}};
// clang-format on

}  // namespace upc_internal

namespace {

constexpr int kUpcQuietZone = 9;
constexpr int kUpcERightQuietZone = 7;
constexpr std::string_view kUpcEEndGuard = "010101";

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digit(char c) { return c - '0'; }

// The UPC-A check digit of number system and ten digits: the GS1 modulo-10 check digit.
int UpcCheckDigit(std::string_view upcA11) { return Gs1CheckDigit(upcA11); }

LinearSymbol WithAddOn(LinearSymbol symbol, std::string_view addOn) {
  if (!addOn.empty()) AppendAddOn(symbol, addOn);
  return symbol;
}

}  // namespace

std::string UpcEToUpcA(std::string_view s) {
  // s = number system, d1..d6; the last digit says where the zeros were suppressed.
  const std::string_view d = s.substr(1);
  const std::string system(1, s[0]);
  switch (d[5]) {
    case '0':
    case '1':
    case '2': return system + std::string{d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]};
    case '3': return system + std::string{d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]};
    case '4': return system + std::string{d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]};
    default: return system + std::string{d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]};
  }
}

std::string UpcAToUpcE(std::string_view a) {
  if (a[0] != '0' && a[0] != '1') return {};
  const std::string_view m = a.substr(1, 5), p = a.substr(6, 5);  // manufacturer and product numbers
  const std::string system(1, a[0]);
  if (m[2] <= '2' && m.substr(3) == "00" && p.substr(0, 2) == "00")
    return system + std::string{m[0], m[1], p[2], p[3], p[4], m[2]};
  if (m.substr(3) == "00" && p.substr(0, 3) == "000") return system + std::string{m[0], m[1], m[2], p[3], p[4], '3'};
  if (m[4] == '0' && p.substr(0, 4) == "0000") return system + std::string{m[0], m[1], m[2], m[3], p[4], '4'};
  if (p.substr(0, 4) == "0000" && p[4] >= '5') return system + std::string{m[0], m[1], m[2], m[3], m[4], p[4]};
  return {};
}

std::string UpcEBits(std::string_view digits8) {
  std::string_view parity = upc_internal::s_upce_parity[Digit(digits8[7])];
  const bool swap = digits8[0] == '1';
  std::string bits = "101";
  for (int i = 0; i < 6; ++i) {
    const EanNumberSetRow& row = kEanNumberSets[Digit(digits8[1 + i])];
    bits += (parity[i] == 'A') != swap ? row.setA : row.setB;
  }
  bits += kUpcEEndGuard;
  return bits;
}

LinearSymbol BuildUpcA(std::string_view content) {
  std::string_view main, addOn;
  if (!SplitAddOn(content, main, addOn)) return LinearRefusal(kAddOnLongitud);
  if (!AllDigits(main) || (main.size() != 11 && main.size() != 12)) return LinearRefusal(kUpcALongitud);
  const int check = UpcCheckDigit(main.substr(0, 11));
  if (main.size() == 12 && Digit(main[11]) != check) return LinearRefusal(kUpcAControl);
  LinearSymbol symbol;
  symbol.text = std::string(main.substr(0, 11)) + static_cast<char>('0' + check);
  // Drawn as the EAN-13 symbol of the same number with a leading zero.
  std::array<char, 13> ean13{'0'};
  std::copy(symbol.text.begin(), symbol.text.end(), ean13.begin() + 1);
  symbol.bits = Ean13Bits(std::string_view(ean13.data(), ean13.size()));
  symbol.leftQuiet = symbol.rightQuiet = kUpcQuietZone;
  return WithAddOn(std::move(symbol), addOn);
}

LinearSymbol BuildUpcE(std::string_view content) {
  std::string_view main, addOn;
  if (!SplitAddOn(content, main, addOn)) return LinearRefusal(kAddOnLongitud);
  if (!AllDigits(main)) return LinearRefusal(kUpcELongitud);
  std::string system6;  // number system and the six digits
  std::string_view givenCheck;
  switch (main.size()) {
    case 6: system6 = "0" + std::string(main); break;
    case 7: system6 = std::string(main); break;
    case 8: system6 = std::string(main.substr(0, 7)), givenCheck = main.substr(7); break;
    case 11:
    case 12:
      if (main[0] != '0' && main[0] != '1') return LinearRefusal(kUpcESistema);
      system6 = UpcAToUpcE(main.substr(0, 11));
      if (system6.empty()) return LinearRefusal(kUpcELongitud);
      if (main.size() == 12) givenCheck = main.substr(11);
      break;
    default: return LinearRefusal(kUpcELongitud);
  }
  if (system6[0] != '0' && system6[0] != '1') return LinearRefusal(kUpcESistema);
  const std::string upcA = UpcEToUpcA(system6);
  if (UpcAToUpcE(upcA) != system6) return LinearRefusal(kUpcEForma);
  const int check = UpcCheckDigit(upcA);
  if (!givenCheck.empty() && Digit(givenCheck[0]) != check) return LinearRefusal(kUpcEControl);
  LinearSymbol symbol;
  symbol.text = system6 + static_cast<char>('0' + check);
  symbol.bits = UpcEBits(symbol.text);
  symbol.leftQuiet = kUpcQuietZone;
  symbol.rightQuiet = kUpcERightQuietZone;
  return WithAddOn(std::move(symbol), addOn);
}

}  // namespace corvane
