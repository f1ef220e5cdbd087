#include "barcode/linear/Upc.h"

#include "barcode/LinearRender.h"
#include "barcode/ZintReference.h"
#include "barcode/linear/EanAddOn.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Decodes with the add-on required when the text has one; the reader reports it after a space.
std::optional<std::string> decode(const LinearSymbol& symbol, ZXing::BarcodeFormat format) {
  const bool addOn = symbol.text.find('+') != std::string::npos;
  const decoder_test::LumImage image = decoder_test::RenderLinear(symbol.bits, 12, 3, 30);
  const ZXing::Result result =
      ZXing::ReadBarcode(image.view(), ZXing::DecodeHints().setFormats(format).setTryRotate(false).setEanAddOnSymbol(
                                           addOn ? ZXing::EanAddOnSymbol::Require : ZXing::EanAddOnSymbol::Ignore));
  if (!result.isValid()) return std::nullopt;
  return std::string(result.bytes().begin(), result.bytes().end());
}

std::string expected_reading(std::string texto) {
  std::replace(texto.begin(), texto.end(), '+', ' ');
  return texto;
}

TEST(Upc, TableCells) {
  EXPECT_EQ(upc_internal::s_upce_parity[0], "BBBAAA");
  EXPECT_EQ(upc_internal::s_upce_parity[5], "BAABBA");
  EXPECT_EQ(addon_internal::s_two_digit_parity[2], "BA");
  EXPECT_EQ(addon_internal::s_five_digit_parity[0], "BBAAA");
  EXPECT_EQ(addon_internal::s_five_digit_parity[9], "AABAB");
}

// The zero-suppression rules, one case per position of the suppressed zeros.
TEST(Upc, ZeroSuppression) {
  const struct {
    std::string upcE;  // number system and six digits
    std::string upcA;  // number system and ten digits
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {"0123450", "01200000345"}, {"0123451", "01210000345"}, {"0123452", "01220000345"},
      {"0123453", "01230000045"}, {"1123454", "11234000005"}, {"0123455", "01234500005"},
      {"0123459", "01234500009"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upcE);
    EXPECT_EQ(UpcEToUpcA(c.upcE), c.upcA);
    EXPECT_EQ(UpcAToUpcE(c.upcA), c.upcE);
  }
  EXPECT_EQ(UpcAToUpcE("01234567890"), "");
  EXPECT_EQ(UpcAToUpcE("21200000340"), "");  // number system 2
  // Every UPC-A number the rules shorten expands back to itself.
  for (int n = 0; n < 200000; n += 7) {
    char digits[16];  // room for any int the format could be handed
    std::snprintf(digits, sizeof digits, "0%05d%05d", n % 100000 / 10 * 10, n / 100000 * 10 + n % 10);
    const std::string upcE = UpcAToUpcE(digits);
    if (!upcE.empty()) {
      EXPECT_EQ(UpcEToUpcA(upcE), digits);
    }
  }
}

TEST(Upc, ContentsAndRefusals) {
  const struct {
    std::string content;
    bool upcE;
    std::string texto;
    std::string_view error;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {"01234567890", false, "012345678905", {}},
      {"012345678905", false, "012345678905", {}},
      {"03600029145+12", false, "036000291452+12", {}},
      {"012345678904", false, "", kUpcAControl},
      {"0123456789", false, "", kUpcALongitud},
      {"01234567890+123", false, "", kAddOnLongitud},
      {"123456", true, "01234565", {}},
      {"0123456", true, "01234565", {}},
      {"01234565", true, "01234565", {}},
      {"1123454", true, "11234540", {}},
      {"01234500006", true, "01234565", {}},   // UPC-A number shortened
      {"012345000065", true, "01234565", {}},
      {"0123456+54321", true, "01234565+54321", {}},
      {"01234566", true, "", kUpcEControl},
      {"2123456", true, "", kUpcESistema},
      {"0120034", true, "", kUpcEForma},  // 01200000003, whose UPC-E form is 0120003 ...
      {"0120003", true, "", kUpcEForma},  // ... no: 01200000000, whose UPC-E form is 0120000

      {"01234567890", true, "", kUpcELongitud},  // no UPC-E form
      {"12345", true, "", kUpcELongitud},
      {"0123456+1", true, "", kAddOnLongitud},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const LinearSymbol symbol = c.upcE ? BuildUpcE(c.content) : BuildUpcA(c.content);
    EXPECT_EQ(symbol.error, c.error);
    EXPECT_EQ(symbol.text, c.texto);
  }
}

TEST(Upc, EanWithAddOn) {
  const struct {
    std::string content;
    bool ean13;
    std::string texto;
    std::string_view error;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {"590123412345+12", true, "5901234123457+12", {}},
      {"5901234123457+86104", true, "5901234123457+86104", {}},
      {"5901234+12345", false, "59012344+12345", {}},
      {"5901234123457", true, "", kAddOnLongitud},  // the add-on is required
      {"5901234123457+", true, "", kAddOnLongitud},
      {"5901234123458+12", true, "", "Digito de control EAN-13 no valido."},
      {"590123+12", false, "", "EAN-8 debe contener 7 u 8 digitos."},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const LinearSymbol symbol = BuildEanWithAddOn(c.content, c.ean13);
    EXPECT_EQ(symbol.error, c.error);
    EXPECT_EQ(symbol.text, c.texto);
    if (c.error.empty()) {
      EXPECT_EQ(symbol.rightQuiet, kAddOnQuietZone);
    }
  }
}

TEST(Upc, Decodes) {
  const struct {
    LinearSymbol symbol;
    ZXing::BarcodeFormat format;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {BuildUpcA("01234567890"), ZXing::BarcodeFormat::UPCA},
      {BuildUpcA("03600029145+12"), ZXing::BarcodeFormat::UPCA},
      {BuildUpcE("0123456"), ZXing::BarcodeFormat::UPCE},
      {BuildUpcE("1123454"), ZXing::BarcodeFormat::UPCE},
      {BuildUpcE("0123450+54321"), ZXing::BarcodeFormat::UPCE},
      {BuildEanWithAddOn("590123412345+12", true), ZXing::BarcodeFormat::EAN13},
      {BuildEanWithAddOn("5901234123457+86104", true), ZXing::BarcodeFormat::EAN13},
      {BuildEanWithAddOn("5901234+12345", false), ZXing::BarcodeFormat::EAN8},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol.text);
    ASSERT_TRUE(c.symbol.error.empty());
    EXPECT_EQ(decode(c.symbol, c.format), expected_reading(c.symbol.text));
  }
}

#ifdef CORVANE_HAVE_ZINT
TEST(Upc, EqualsIndependentEncoder) {
  const struct {
    LinearSymbol symbol;
    int symbology;
    std::string content;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
  } cases[] = {
      {BuildUpcA("01234567890"), BARCODE_UPCA, "01234567890"},
      {BuildUpcA("03600029145+12"), BARCODE_UPCA, "03600029145+12"},
      {BuildUpcA("03600029145+54321"), BARCODE_UPCA, "03600029145+54321"},
      {BuildUpcE("0123456"), BARCODE_UPCE, "0123456"},
      {BuildUpcE("1123454"), BARCODE_UPCE, "1123454"},
      {BuildUpcE("0123450+12"), BARCODE_UPCE, "0123450+12"},
      {BuildEanWithAddOn("590123412345+12", true), BARCODE_EANX, "590123412345+12"},
      {BuildEanWithAddOn("590123412345+86104", true), BARCODE_EANX, "590123412345+86104"},
      {BuildEanWithAddOn("5901234+12345", false), BARCODE_EANX, "5901234+12345"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(c.symbol.bits, zint_reference::Row(c.symbology, c.content));
  }
}
#endif

}  // namespace
}  // namespace corvane
