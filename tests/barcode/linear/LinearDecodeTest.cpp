// Round trips of the linear symbologies through an independent decoder.
#include "barcode/LinearRender.h"
#include "barcode/linear/LinearSymbologies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using test::LinearDecode;
using test::RenderAndDecodeLinear;

std::string WithEan13Check(const std::string& twelve) {
  return twelve + static_cast<char>('0' + Ean13CheckDigit(twelve));
}

std::string WithEan8Check(const std::string& seven) { return seven + static_cast<char>('0' + Ean8CheckDigit(seven)); }

// Guards the harness itself: a symbol with a damaged check value must not read.
TEST(LinearDecode, DamagedSymbolDoesNotDecode) {
  std::string bits = Code128Bits("Code 128", false);
  const std::size_t checkStart = bits.size() - 13 - 11;
  bits.replace(checkStart, 11, PatternBits(kCode128Patterns[65]));
  EXPECT_FALSE(RenderAndDecodeLinear(bits, ZXing::BarcodeFormat::Code128).valid);

  std::string ean = Ean13Bits("1234567890128");
  ean.replace(95 - 3 - 7, 7, kEanNumberSets[7].setC);  // last digit 8 -> 7
  EXPECT_FALSE(RenderAndDecodeLinear(ean, ZXing::BarcodeFormat::EAN13).valid);
}

TEST(LinearDecode, Ean13) {
  // One content per leading digit, so every row of the parity table is drawn.
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<std::string> contents = {
      "012345678901", "123456789012", "200000000001", "345678901234", "400638133393",
      "590123412345", "678901234567", "789012345678", "890123456789", "999999999999",
  };
  // clang-format on
  for (const std::string& twelve : contents) {
    const std::string digits = WithEan13Check(twelve);
    SCOPED_TRACE(digits);
    const LinearDecode decoded = RenderAndDecodeLinear(Ean13Bits(digits), ZXing::BarcodeFormat::EAN13);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.format, ZXing::BarcodeFormat::EAN13);
    EXPECT_EQ(decoded.content, digits);
  }
}

TEST(LinearDecode, Ean8) {
  for (const std::string seven : {"1234567", "9638507", "0000000", "5512345", "8901234"}) {
    const std::string digits = WithEan8Check(seven);
    SCOPED_TRACE(digits);
    const LinearDecode decoded = RenderAndDecodeLinear(Ean8Bits(digits), ZXing::BarcodeFormat::EAN8);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.content, digits);
  }
}

// Contents chosen to walk every branch of the code set choice: start in B or C,
// odd and even digit runs inside B, leaving C for one digit or a letter, short
// runs that stay in B, and the printable ASCII edges.
TEST(LinearDecode, Code128) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<std::string> contents = {
      "Code 128",  "123",        "1234",         "12345",       "AB12345",    "A1234B",
      "X12345678", "12345678X",  "1234a5678",    "1a2b3c",      "12",         "1",
      "A",         " ",          "~",            "12 34 5678 9", "0000000000", "a123456789012b",
      "ab1234567", "9876543210z", "x00y0000z00000", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      "The quick brown fox jumps over the lazy dog 0123456789",
  };
  // clang-format on
  for (const std::string& text : contents) {
    SCOPED_TRACE(text);
    const LinearDecode decoded = RenderAndDecodeLinear(Code128Bits(text, false), ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.content, text);
    EXPECT_EQ(decoded.symbologyIdentifier, "]C0");
  }
}

// The reader reports GS1-128 with the symbology identifier "]C1" and writes each
// FNC1 after the first as a group separator byte, which is our own input form.
TEST(LinearDecode, Gs1_128) {
  const std::vector<std::string> contents = {
      "0109501101530003",
      "0109501101530003\x1d"
      "10AB12",
      "10AB\x1d"
      "2112345",
      "10ABC123\x1d"
      "17250101",
      "00123456789012345675",
      "3103001234\x1d"
      "10X\x1d"
      "21123",
  };
  for (const std::string& text : contents) {
    SCOPED_TRACE(text);
    const LinearDecode decoded = RenderAndDecodeLinear(Code128Bits(text, true), ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.content, text);
    EXPECT_EQ(decoded.symbologyIdentifier, "]C1");
  }
}

}  // namespace
}  // namespace corvane
