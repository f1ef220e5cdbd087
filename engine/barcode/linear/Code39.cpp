// Code 39 after ISO/IEC 16388. See the header for the subset.
#include "barcode/linear/Code39.h"

#include <algorithm>

namespace corvane {
namespace code39_internal {

// Character table (the standard's Table 1): value and bar/space pattern, 1 = wide.
// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<Code39Row, 44> s_code39 = {{
    {'0', 0, "000110100"},  {'1', 1, "100100001"},  {'2', 2, "001100001"},  {'3', 3, "101100000"},
    {'4', 4, "000110001"},  {'5', 5, "100110000"},  {'6', 6, "001110000"},  {'7', 7, "000100101"},
    {'8', 8, "100100100"},  {'9', 9, "001100100"},  {'A', 10, "100001001"}, {'B', 11, "001001001"},
    {'C', 12, "101001000"}, {'D', 13, "000011001"}, {'E', 14, "100011000"}, {'F', 15, "001011000"},
    {'G', 16, "000001101"}, {'H', 17, "100001100"}, {'I', 18, "001001100"}, {'J', 19, "000011100"},
    {'K', 20, "100000011"}, {'L', 21, "001000011"}, {'M', 22, "101000010"}, {'N', 23, "000010011"},
    {'O', 24, "100010010"}, {'P', 25, "001010010"}, {'Q', 26, "000000111"}, {'R', 27, "100000110"},
    {'S', 28, "001000110"}, {'T', 29, "000010110"}, {'U', 30, "110000001"}, {'V', 31, "011000001"},
    {'W', 32, "111000000"}, {'X', 33, "010010001"}, {'Y', 34, "110010000"}, {'Z', 35, "011010000"},
    {'-', 36, "010000101"}, {'.', 37, "110000100"}, {' ', 38, "011000100"}, {'$', 39, "010101000"},
    {'/', 40, "010100010"}, {'+', 41, "010001010"}, {'%', 42, "000101010"}, {'*', -1, "010010100"},
}};
// clang-format on

namespace {

// Table row of each byte, or -1; built once at compile time.
constexpr std::array<std::int8_t, 256> MakeIndex() {
  std::array<std::int8_t, 256> index{};
  for (auto& entry : index) entry = -1;
  constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
  for (std::size_t i = 0; i < kCharacters.size(); ++i)
    index[static_cast<unsigned char>(kCharacters[i])] = static_cast<std::int8_t>(i);
  return index;
}
constexpr std::array<std::int8_t, 256> s_index = MakeIndex();

}  // namespace

int ValueOf(char character) {
  const int row = s_index[static_cast<unsigned char>(character)];
  return row < 0 ? -1 : s_code39[row].value;
}

}  // namespace code39_internal

namespace {

constexpr int kWide = 3;
constexpr int kCharacterModules = 6 + 3 * kWide;  // six narrow and three wide elements
constexpr int kQuietZone = 10;

// Writes one character's modules (the string already reads all light) and returns the count.
int WriteCharacter(const code39_internal::Code39Row& row, char* modules) {
  int at = 0;
  for (std::size_t e = 0; e < row.elements.size(); ++e) {
    const int width = row.elements[e] == '1' ? kWide : 1;
    if (e % 2 == 0) std::fill_n(modules + at, width, '1');
    at += width;
  }
  return at;
}

}  // namespace

LinearSymbol BuildCode39(std::string_view content, bool withCheck) {
  using namespace code39_internal;
  int sum = 0;
  for (const char c : content) {
    const int value = ValueOf(c);
    if (value < 0) return LinearRefusal(kCode39Invalido);
    sum += value;
  }
  LinearSymbol symbol;
  symbol.text.assign(content);
  // The check character is the character whose value is the sum of the data values modulo 43.
  if (withCheck) symbol.text += s_code39[sum % 43].character;

  // Start, data (and check), stop, one narrow gap between characters.
  const std::size_t characters = symbol.text.size() + 2;
  symbol.bits.assign(characters * (kCharacterModules + 1) - 1, '0');
  char* out = symbol.bits.data();
  const Code39Row& star = s_code39[43];
  out += WriteCharacter(star, out) + 1;
  for (const char c : symbol.text) out += WriteCharacter(s_code39[ValueOf(c)], out) + 1;
  WriteCharacter(star, out);
  symbol.leftQuiet = symbol.rightQuiet = kQuietZone;
  return symbol;
}

}  // namespace corvane
