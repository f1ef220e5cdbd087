#include "barcode/linear/InterleavedTwoOfFive.h"

#include "barcode/LinearRender.h"
#include "barcode/ZintReference.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(InterleavedTwoOfFive, TableCells) {
  EXPECT_EQ(itf_internal::s_itf_digits[0], "00110");
  EXPECT_EQ(itf_internal::s_itf_digits[1], "10001");
  EXPECT_EQ(itf_internal::s_itf_digits[9], "01010");
}

TEST(InterleavedTwoOfFive, ContentsAndRefusals) {
  const struct {
    std::string content;
    bool itf14;
    std::string texto;  // as encoded, or ""
    std::string_view error;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {"1234", false, "1234", {}},
      {"123", false, "0123", {}},  // odd count: a leading zero
      {"12A4", false, "", kItfDigitos},
      {"1234567890123", true, "12345678901231", {}},
      {"12345678901231", true, "12345678901231", {}},
      {"00012345600012", true, "00012345600012", {}},
      {"12345678901232", true, "", kItf14Control},
      {"123456789012", true, "", kItf14Longitud},
      {"1234567890123A", true, "", kItf14Longitud},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const LinearSymbol symbol = c.itf14 ? BuildItf14(c.content) : BuildItf(c.content);
    EXPECT_EQ(symbol.error, c.error);
    EXPECT_EQ(symbol.text, c.texto);
    if (!c.error.empty()) continue;
    EXPECT_EQ(symbol.bits.size(), 4 + c.texto.size() / 2 * 18 + 5);
    EXPECT_EQ(symbol.bearerBar, 5);
    EXPECT_EQ(symbol.leftQuiet, 10);
  }
}

TEST(InterleavedTwoOfFive, Decodes) {
  // The reader takes no fewer than six digits.
  for (const std::string content : {"123456", "0000000000", "9876543210", "12345", "1234567890123"}) {
    SCOPED_TRACE(content);
    const LinearSymbol symbol = content.size() == 13 ? BuildItf14(content) : BuildItf(content);
    const test::LinearDecode decoded = test::RenderAndDecodeLinear(symbol.bits, ZXing::BarcodeFormat::ITF);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.content, symbol.text);
  }
}

#ifdef CORVANE_HAVE_ZINT
TEST(InterleavedTwoOfFive, EqualsIndependentEncoder) {
  for (const std::string content : {"1234", "123", "9876543210", "000000"}) {
    SCOPED_TRACE(content);
    EXPECT_EQ(BuildItf(content).bits, zint_reference::Row(BARCODE_C25INTER, content));
  }
  for (const std::string content : {"1234567890123", "0001234560001"}) {
    SCOPED_TRACE(content);
    EXPECT_EQ(BuildItf14(content).bits, zint_reference::Row(BARCODE_ITF14, content));
  }
}
#endif

}  // namespace
}  // namespace corvane
