#include "barcode/linear/Code39.h"

#include "barcode/LinearRender.h"
#include "barcode/ZintReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// Element widths of a module string, left to right.
std::vector<int> widths(std::string_view bits) {
  std::vector<int> runs;
  for (std::size_t i = 0; i < bits.size();) {
    std::size_t end = i;
    while (end < bits.size() && bits[end] == bits[i]) ++end;
    runs.push_back(static_cast<int>(end - i));
    i = end;
  }
  return runs;
}

TEST(Code39, TableCells) {
  using code39_internal::s_code39;
  EXPECT_EQ(s_code39[0].elements, "000110100");
  EXPECT_EQ(s_code39[10].character, 'A');
  EXPECT_EQ(s_code39[10].elements, "100001001");
  EXPECT_EQ(s_code39[38].character, ' ');
  EXPECT_EQ(s_code39[43].character, '*');
  EXPECT_EQ(s_code39[43].elements, "010010100");
  EXPECT_EQ(code39_internal::ValueOf('%'), 42);
  EXPECT_EQ(code39_internal::ValueOf('*'), -1);
  EXPECT_EQ(code39_internal::ValueOf('a'), -1);
  // Every character has exactly three wide elements out of nine.
  for (const auto& row : s_code39)
    EXPECT_EQ(std::count(row.elements.begin(), row.elements.end(), '1'), 3) << row.character;
}

TEST(Code39, CheckCharacterAndRefusals) {
  const struct {
    std::string content;
    bool check;
    std::string texto;  // "" for a refusal
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {"CODE 39", true, "CODE 39R"},  // 12+24+13+14+38+3+9 = 113, 113 mod 43 = 27: R
      {"ABC-1234", false, "ABC-1234"},
      {"0", true, "00"},
      {"%%", true, "%%+"},  // 84 mod 43 = 41: +
      {"abc", false, ""},
      {"A*B", false, ""},
      {"A\x80", true, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const LinearSymbol symbol = BuildCode39(c.content, c.check);
    if (c.texto.empty()) {
      EXPECT_EQ(symbol.error, kCode39Invalido);
      continue;
    }
    EXPECT_TRUE(symbol.error.empty());
    EXPECT_EQ(symbol.text, c.texto);
    EXPECT_EQ(symbol.bits.size(), (c.texto.size() + 2) * 16 - 1);
    EXPECT_EQ(symbol.leftQuiet, 10);
  }
}

TEST(Code39, Decodes) {
  for (const bool check : {false, true})
    for (const std::string content : {"CODE 39", "ABC-1234", "$/+%. 0123456789", "ZZZ"}) {
      SCOPED_TRACE(content);
      const LinearSymbol symbol = BuildCode39(content, check);
      const test::LinearDecode decoded = test::RenderAndDecodeLinear(symbol.bits, ZXing::BarcodeFormat::Code39);
      ASSERT_TRUE(decoded.valid);
      EXPECT_EQ(decoded.content, symbol.text);
    }
}

#ifdef CORVANE_HAVE_ZINT
// The reference draws wide elements 2 modules wide, we draw them 3: the same elements, in the same
// order, with each 2 of the reference read as our 3.
TEST(Code39, SameElementsAsIndependentEncoder) {
  for (const bool check : {false, true})
    for (const std::string content : {"CODE 39", "ABC-1234", "$/+%. 0123456789", "W"}) {
      SCOPED_TRACE(content);
      const std::optional<std::string> reference = zint_reference::Row(BARCODE_CODE39, content, check ? 1 : 0);
      ASSERT_TRUE(reference.has_value());
      std::vector<int> expected = widths(*reference);
      for (int& w : expected) w = w == 2 ? 3 : w;
      EXPECT_EQ(widths(BuildCode39(content, check).bits), expected);
    }
}
#endif

}  // namespace
}  // namespace corvane
