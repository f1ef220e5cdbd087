#include "barcode/BarcodeCommand.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "corvane/corvane.hpp"
#include "tools/ToolTestSupport.h"

#if __has_include(<ZXing/ReadBarcode.h>)
#include "barcode/PngForDecoder.h"
#define CORVANE_HAVE_ZXING 1
#endif

namespace corvane_tool {
namespace {

using namespace tool_test;

#ifdef CORVANE_HAVE_ZXING
using corvane::decoder_test::ReadPngGrey;

TEST(BarcodeCommand, EveryPngDecodesWithARealDecoder) {
  struct Case {
    const char* type;
    const char* content;
    ZXing::BarcodeFormat format;
    const char* decoded;
  };
  const Case cases[] = {
      {"EAN-13", "123456789012", ZXing::BarcodeFormat::EAN13, "1234567890128"},
      {"ean8", "1234567", ZXing::BarcodeFormat::EAN8, "12345670"},
      {"Code 128", "Code 128", ZXing::BarcodeFormat::Code128, "Code 128"},
      {"GS1-128", "0109501101530003", ZXing::BarcodeFormat::Code128, "0109501101530003"},
      // From the bracketed syntax: the brackets go, GS (FNC1) ends the variable-length batch number.
      {"GS1-128", "(01)09501101530003(10)ABC123(17)260630", ZXing::BarcodeFormat::Code128,
       "0109501101530003"
       "10ABC123\x1D"
       "17260630"},
      {"Datamatrix", "07 22125", ZXing::BarcodeFormat::DataMatrix, "07 22125"},
      {"QR-Code", "Hola, Vesmora", ZXing::BarcodeFormat::QRCode, "Hola, Vesmora"},
      // Bearer bars above and below do not get in the reader's way.
      {"ITF-14", "1234567890123", ZXing::BarcodeFormat::ITF, "12345678901231"},
      {"PDF417 full", "Factura 2026/0042: 1.234,56 EUR", ZXing::BarcodeFormat::PDF417,
       "Factura 2026/0042: 1.234,56 EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = ::testing::TempDir() + "barcode.png";
    std::vector<std::string> args{"barcode", "--type", c.type, "--content", c.content, "--png", path, "--scale", "3"};
    if (c.content[0] == '(') args.push_back("--gs1");
    const Outcome run = RunCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const corvane::decoder_test::LumImage image = ReadPngGrey(ReadFileBytes(path));
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(corvane::decoder_test::DecodeBytes(image, c.format), std::optional<std::string>(c.decoded));
  }
}
#endif

// The PNG's pixels, as 8-bit grey, with their size.
struct Pixels {
  png_uint_32 width = 0, height = 0, format = 0;
  std::vector<std::uint8_t> grey;
};
Pixels ReadPng(const std::string& bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  Pixels p;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return p;
  p.format = png.format;
  png.format = PNG_FORMAT_GRAY;
  p.width = png.width;
  p.height = png.height;
  p.grey.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, p.grey.data(), 0, nullptr)) p = {};
  return p;
}

bool AnyInkInRows(const Pixels& p, png_uint_32 from, png_uint_32 to, png_uint_32 left, png_uint_32 right) {
  for (png_uint_32 y = from; y < to; ++y) {
    for (png_uint_32 x = left; x < right; ++x) {
      if (p.grey[y * p.width + x] < 128) return true;
    }
  }
  return false;
}

TEST(BarcodeCommand, PngShowsTheTextAndTakesHeightColoursAndNoText) {
  // EAN-13 at scale 1: 5 quiet rows, 30 rows of bars, the 10-row text band, 5 quiet rows.
  const Pixels ean = ReadPng(RunCli({"barcode", "--type", "EAN13", "--content", "123456789012", "--png", "-", "--scale",
                                     "1", "--height", "30"})
                                 .out);
  ASSERT_EQ(ean.width, 113u);
  ASSERT_EQ(ean.height, 50u);
  EXPECT_EQ(ean.format, png_uint_32(PNG_FORMAT_GRAY));
  EXPECT_TRUE(AnyInkInRows(ean, 37, 44, 3, 10));    // the first digit, left of the bars
  EXPECT_TRUE(AnyInkInRows(ean, 37, 44, 15, 20));   // the second digit, under the left half
  EXPECT_TRUE(AnyInkInRows(ean, 35, 40, 11, 12));   // the start guard reaches into the text band
  EXPECT_FALSE(AnyInkInRows(ean, 35, 36, 17, 19));  // a data bar does not

  const Pixels bare = ReadPng(RunCli({"barcode", "--type", "EAN13", "--content", "123456789012", "--png", "-",
                                      "--scale", "1", "--height", "30", "--no-text"})
                                  .out);
  EXPECT_EQ(bare.height, 40u);
  EXPECT_FALSE(AnyInkInRows(bare, 35, 40, 0, 113));

  const Outcome coloured =
      RunCli({"barcode", "--type", "QR", "--content", "A", "--png", "-", "--fg", "#003366", "--bg", "FFFFEE"});
  EXPECT_EQ(ReadPng(coloured.out).format, png_uint_32(PNG_FORMAT_RGB));

  const Outcome svg =
      RunCli({"barcode", "--type", "Code128", "--content", "AB-12", "--svg", "-", "--fg", "#AA0000", "--no-text"});
  EXPECT_NE(svg.out.find("<path fill=\"#aa0000\""), std::string::npos);
  EXPECT_EQ(svg.out.find("<text"), std::string::npos);
}

TEST(BarcodeCommand, OptionsAreBarcodesThirdArgument) {
  // Six columns: 17 x (6 + 4) + 1 modules and a quiet zone of 2 on each side.
  const Outcome six = RunCli({"barcode", "--type", "PDF417FULL", "--content", "Factura 2026/0042", "--options",
                              "columns=6 level=3", "--svg", "-"});
  ASSERT_EQ(six.code, 0) << six.err;
  EXPECT_NE(six.out.find("viewBox=\"0 0 175 "), std::string::npos) << six.out.substr(0, 300);
  const Outcome bad =
      RunCli({"barcode", "--type", "PDF417FULL", "--content", "x", "--options", "columns=40", "--terminal"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err, "corvane barcode: PDF417 admite las opciones columns (1 a 30) y level (0 a 8).\n");
  // A type without options draws the same with and without them.
  const Outcome plain = RunCli({"barcode", "--type", "QR", "--content", "A", "--svg", "-"});
  const Outcome ignored = RunCli({"barcode", "--type", "QR", "--content", "A", "--svg", "-", "--options", "x"});
  EXPECT_EQ(plain.out, ignored.out);
}

// The typed API reads the description hash as drawing does, bearer bars included, so it draws what the tool
// draws, for every type.
TEST(BarcodeCommand, TypedApiDrawsWhatTheToolDraws) {
  const struct {
    const char* type;
    const char* content;
  } cases[] = {
      {"EAN13", "123456789012"},
      {"EAN8", "1234567"},
      {"CODE128", "Code 128"},
      {"EAN128", "0109501101530003"},
      {"DATAMATRIX", "07 22125"},
      {"QR", "Hola, Vesmora"},
      {"QRL", "HELLO WORLD"},
      {"QRM", "HELLO WORLD"},
      {"QRQ", "HELLO WORLD"},
      {"QRH", "HELLO WORLD"},
      {"UPCA", "03600029145+12"},
      {"UPCE", "0123456"},
      {"ITF14", "1234567890123"},
      {"ITF", "12345"},
      {"CODE39", "CODE 39"},
      {"CODE39CHECK", "CODE 39"},
      {"EAN13ADDON", "590123412345+86104"},
      {"EAN8ADDON", "5901234+12"},
      {"DATAMATRIXSQUARE", "Corvane"},
      {"DATAMATRIXRECT", "Corvane"},
      {"GS1DATAMATRIX", "0109501101530003"},
      {"PDF417FULL", "Factura 2026/0042: 1.234,56 EUR"},
  };
  corvane::Engine engine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const corvane::Symbol symbol = engine.barcode(c.content, c.type);
    ASSERT_TRUE(symbol.ok()) << symbol.error;
    EXPECT_EQ(symbol.type, c.type);
    const Outcome tool = RunCli({"barcode", "--type", c.type, "--content", c.content, "--svg", "-", "--scale", "3"});
    ASSERT_EQ(tool.code, 0) << tool.err;
    EXPECT_EQ(symbol.svg(3), tool.out);
  }
}

TEST(BarcodeCommand, RefusalsAndUsageErrorsExitTwo) {
  const std::string content = WriteTempFile("barcode_content.txt", "12345670");
  // Valid element strings making 50 data characters (AIs, data and two separators).
  const std::string gs1Over48 = "(10)ABCDEFGHIJKLMNOPQRST(21)ABCDEFGHIJKLMNOPQRST(22)XY";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      // The builder's own text, then a hint.
      {{"--type", "EAN13", "--content", "12345", "--terminal"},
       "corvane barcode: EAN-13 debe contener 12 o 13 digitos.\nhint: give 12 digits (the check digit is added) or "
       "13 with their check digit, and nothing else; the content has 5 characters\n"},
      {{"--type", "EAN13", "--content", "4006381333930", "--terminal"},
       "corvane barcode: Digito de control EAN-13 no valido.\nhint: the check digit of 400638133393 is 1, not 0; or "
       "give the 12 digits alone and the check digit is added\n"},
      {{"--type", "PDF417", "--content", "x", "--terminal"},
       "corvane barcode: Tipo de codigo de barras no soportado.\nhint: supported types: EAN13, EAN8, EAN13ADDON, "
       "EAN8ADDON, UPCA, UPCE, CODE128, EAN128 (GS1-128), CODE39, CODE39CHECK, ITF14, ITF, DATAMATRIX, "
       "DATAMATRIXSQUARE, DATAMATRIXRECT, GS1DATAMATRIX, QR, QRL, QRM, QRQ, QRH, PDF417FULL; only letters and digits "
       "of the name "
       "count, in any case\n"},
      {{"--type", "QR", "--content", "", "--terminal"}, "corvane barcode: Contenido de codigo de barras vacio.\n"},
      {{"--type", "QR", "--content", std::string(272, 'a'), "--terminal"},
       "corvane barcode: QR admite hasta 271 bytes en esta version.\nhint: a QR symbol holds at most 271 bytes here; "
       "the content has 272 bytes\n"},
      {{"--type", "GS1-128", "--gs1", "--content", "(01)09501101530004", "--terminal"},
       "corvane barcode: GS1 content, character 18: AI (01): the check digit of 0950110153000 is 3, not 4\n"},
      {{"--type", "GS1-128", "--gs1", "--content", "(310)123456", "--terminal"},
       "corvane barcode: GS1 content, character 2: AI (310) is incomplete: its fourth digit is part of the AI and "
       "gives the decimals, as in (3100) to (3105)\n"},
      {{"--type", "GS1-128", "--gs1", "--content", gs1Over48, "--terminal"},
       "corvane barcode: GS1 content: EAN128 holds at most 48 data characters (AIs, data and separators), and these "
       "element strings make 50; split them over two symbols\n"},
      // --gs1 on a type without a GS1 form would drop FNC1 and build a plain symbol.
      {{"--type", "Code 128", "--gs1", "--content", "(01)09501101530003", "--terminal"},
       "corvane barcode: --gs1 needs a type with a GS1 form, EAN128 (GS1-128) or GS1DATAMATRIX; CODE128 has none\n"},
      {{"--type", "DATAMATRIXSQUARE", "--gs1", "--content", "(01)09501101530003", "--terminal"},
       "corvane barcode: --gs1 needs a type with a GS1 form, EAN128 (GS1-128) or GS1DATAMATRIX; DATAMATRIXSQUARE has "
       "none\n"},
      {{"--type", "QRM", "--gs1", "--content", "(01)09501101530003", "--terminal"},
       "corvane barcode: --gs1 needs a type with a GS1 form, EAN128 (GS1-128) or GS1DATAMATRIX; QRM has none\n"},
      {{"--type", "EAN8", "--content", "1234567", "--svg", "-", "--fg", "red"},
       "corvane barcode: --fg and --bg take a colour as #rrggbb\n"},
      {{"--type", "EAN8", "--content", "1234567", "--svg", "-", "--height", "4"},
       "corvane barcode: --height must be from 5 to 500 modules\n"},
      {{"--type", "EAN8", "--content-file", content, "--content", "1", "--terminal"},
       "corvane barcode: give exactly one of --content and --content-file\n"},
      {{"--type", "EAN8", "--content-file", content},
       "corvane barcode: give exactly one of --svg, --png and --terminal\n"},
      {{"--type", "EAN8", "--content", "1234567", "--png", "-", "--scale", "0"},
       "corvane barcode: --scale must be from 1 to 64\n"},
      {{"--type", "EAN8", "--content-file", "/nonexistent/c", "--terminal"},
       "corvane barcode: cannot read content file '/nonexistent/c': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"barcode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = RunCli(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
  }
  // The content file is read byte for byte.
  EXPECT_EQ(RunCli({"barcode", "--type", "EAN8", "--content-file", content, "--terminal"}).code, 0);
  // A GS1 Data Matrix holds what its symbol holds.
  EXPECT_EQ(RunCli({"barcode", "--type", "GS1DATAMATRIX", "--gs1", "--content", gs1Over48, "--terminal"}).code, 0);
}

}  // namespace
}  // namespace corvane_tool
