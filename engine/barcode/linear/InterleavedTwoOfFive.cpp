// Interleaved 2 of 5 after ISO/IEC 16390 and ITF-14 after the GS1 rules for that symbol. See the
// header for the subset.
#include "barcode/linear/InterleavedTwoOfFive.h"

#include "barcode/gs1/Gs1ElementStrings.h"

#include <algorithm>

namespace corvane {
namespace itf_internal {

// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<std::string_view, 10> s_itf_digits = {{
    /* 0 */ "00110", /* 1 */ "10001", /* 2 */ "01001", /* 3 */ "11000", /* 4 */ "00101",
    /* 5 */ "10100", /* 6 */ "01100", /* 7 */ "00011", /* 8 */ "10010", /* 9 */ "01010",
}};
// clang-format on

}  // namespace itf_internal

namespace {

constexpr int kWide = 3;
constexpr int kPairModules = 2 * (3 + 2 * kWide);  // two digits of three narrow and two wide elements
constexpr int kQuietZone = 10;
constexpr int kBearerBar = 5;
constexpr std::string_view kStart = "1010";  // narrow bar, space, bar, space
constexpr std::string_view kStop = "11101";  // wide bar, narrow space, narrow bar

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Bars of an even number of digits, start and stop included.
std::string ItfBits(std::string_view digits) {
  std::string bits(kStart.size() + digits.size() / 2 * kPairModules + kStop.size(), '0');
  char* out = bits.data();
  out = std::copy(kStart.begin(), kStart.end(), out);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const std::string_view bars = itf_internal::s_itf_digits[digits[i] - '0'];
    const std::string_view spaces = itf_internal::s_itf_digits[digits[i + 1] - '0'];
    for (int e = 0; e < 5; ++e) {
      const int bar = bars[e] == '1' ? kWide : 1;
      out = std::fill_n(out, bar, '1');
      out += spaces[e] == '1' ? kWide : 1;
    }
  }
  std::copy(kStop.begin(), kStop.end(), out);
  return bits;
}

LinearSymbol ItfSymbol(std::string text) {
  LinearSymbol symbol;
  symbol.bits = ItfBits(text);
  symbol.text = std::move(text);
  symbol.leftQuiet = symbol.rightQuiet = kQuietZone;
  symbol.bearerBar = kBearerBar;
  return symbol;
}

}  // namespace

LinearSymbol BuildItf(std::string_view content) {
  if (!AllDigits(content)) return LinearRefusal(kItfDigitos);
  // The digits pair up; an odd count is completed with a leading zero, which does not change the number.
  return ItfSymbol(content.size() % 2 == 0 ? std::string(content) : "0" + std::string(content));
}

LinearSymbol BuildItf14(std::string_view content) {
  if (!AllDigits(content) || (content.size() != 13 && content.size() != 14)) return LinearRefusal(kItf14Longitud);
  const int check = Gs1CheckDigit(content.substr(0, 13));
  if (content.size() == 14 && content[13] - '0' != check) return LinearRefusal(kItf14Control);
  return ItfSymbol(std::string(content.substr(0, 13)) + static_cast<char>('0' + check));
}

}  // namespace corvane
