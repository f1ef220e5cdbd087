// `corvane barcode` sized for print: --module-mm, --module-mils, --dpi, --bar-height-mm, the size reported as
// printed, the GS1 warning and the colours and texts it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "barcode/PngChunks.h"
#include "tools/ToolTestSupport.h"

#if __has_include(<ZXing/ReadBarcode.h>)
#include "barcode/PngForDecoder.h"
#define CORVANE_HAVE_ZXING 1
#endif

namespace corvane_tool {
namespace {

using namespace tool_test;
using corvane::png_test::PngDotsPerMetre;
using corvane::png_test::PngHeight;
using corvane::png_test::PngWidth;

std::vector<std::string> Barcode(const char* type, const char* content, std::vector<std::string> more) {
  std::vector<std::string> args{"barcode", "--type", type, "--content", content};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string SvgRoot(const std::string& svg) {
  const std::size_t from = svg.find("<svg ");
  return svg.substr(from, svg.find('>', from) - from + 1);
}

TEST(BarcodePrint, SvgIsSizedInMillimetresAndTheSizeReported) {
  struct Case {
    std::vector<std::string> args;
    const char* root;  // the SVG element's width, height and view box
    const char* report;
  };
  const Case cases[] = {
      {Barcode("EAN13", "400638133393", {"--module-mm", "0.33"}),
       "width=\"37.29mm\" height=\"29.45mm\" viewBox=\"0 0 113 89.2424\"",
       "corvane barcode: EAN13: module 0.3300 mm, 37.29 mm x 29.45 mm with the quiet zones, bars 22.85 mm high\n"},
      // 0.33 mm is 2.64 dots at 203 dpi: 3 dots, 0.3754 mm; the bars 22.85 mm * 0.3754 / 0.33 = 25.99 mm, 208 dots.
      {Barcode("EAN13", "400638133393", {"--module-mm", "0.33", "--dpi", "203"}),
       "width=\"42.4167mm\" height=\"33.533mm\" viewBox=\"0 0 113 89.3333\"",
       "corvane barcode: EAN13: module 0.3754 mm (3 dots at 203 dpi; 0.3300 mm asked, +13.7%), 42.42 mm x 33.53 mm "
       "with the quiet zones, bars 26.03 mm high\n"},
      // 13 mils is 0.3302 mm, 7.8 dots at 600 dpi; 15 mm bars are 354.3 dots.
      {Barcode("EAN8", "1234567", {"--module-mils", "13", "--dpi", "600", "--bar-height-mm", "15"}),
       "width=\"27.432mm\" height=\"21.7593mm\" viewBox=\"0 0 81 64.25\"",
       "corvane barcode: EAN8: module 0.3387 mm (8 dots at 600 dpi; 0.3302 mm asked, +2.6%), 27.43 mm x 21.76 mm "
       "with the quiet zones, bars 14.99 mm high\n"},
      {Barcode("QR", "A", {"--scale", "8", "--dpi", "600"}),
       "width=\"9.8213mm\" height=\"9.8213mm\" viewBox=\"0 0 29 29\"",
       "corvane barcode: QR: module 0.3387 mm (8 dots at 600 dpi), 9.82 mm x 9.82 mm with the quiet zones\n"},
      // --height in modules still sets the bars.
      {Barcode("CODE128", "AB", {"--module-mm", "0.25", "--height", "40"}),
       "width=\"19.25mm\" height=\"15mm\" viewBox=\"0 0 77 60\"",
       "corvane barcode: CODE128: module 0.2500 mm, 19.25 mm x 15.00 mm with the quiet zones, bars 10.00 mm high\n"},
      // By --scale alone, unitless and silent, as before.
      {Barcode("EAN13", "400638133393", {"--scale", "4"}), "width=\"452\" height=\"280\" viewBox=\"0 0 113 70\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--svg", "-"});
    const Outcome run = RunCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(SvgRoot(run.out).find(c.root), std::string::npos) << SvgRoot(run.out);
    EXPECT_EQ(run.err, c.report);
  }
}

TEST(BarcodePrint, PngHasWholeDotModulesAndItsResolution) {
  struct Case {
    std::vector<std::string> args;
    unsigned width, height;
    std::optional<unsigned> dotsPerMetre;
  };
  const Case cases[] = {
      // 113 modules of 4 dots (0.3387 mm); 10 quiet and 10 text modules and bars of 22.85 mm * 0.3387 / 0.33: 277 dots.
      {Barcode("EAN13", "400638133393", {"--module-mm", "0.33", "--dpi", "300"}), 452, 80 + 277, 11811},
      {Barcode("QR", "A", {"--module-mm", "0.5", "--dpi", "300"}), 29 * 6, 29 * 6, 11811},
      // GS1-128 bars are 31.75 mm whatever the module: 254 dots at 203 dpi.
      {Barcode("GS1-128", "0109501101530003", {"--module-mm", "0.495", "--dpi", "203"}), (20 + 11 * 11 + 13) * 4,
       (5 + 5 + 10) * 4 + 254, 7992},
      {Barcode("QR", "A", {"--scale", "3", "--dpi", "96"}), 29 * 3, 29 * 3, 3780},
      {Barcode("QR", "A", {"--scale", "3"}), 29 * 3, 29 * 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--png", "-"});
    const Outcome run = RunCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(PngWidth(run.out), c.width);
    EXPECT_EQ(PngHeight(run.out), c.height);
    EXPECT_EQ(PngDotsPerMetre(run.out), c.dotsPerMetre);
  }
}

TEST(BarcodePrint, Gs1TextAndTheWarningForBracketsWithoutGs1) {
  const Outcome gs1 = RunCli(Barcode("GS1-128", "(01)09501101530003(10)ABC123", {"--gs1", "--svg", "-"}));
  ASSERT_EQ(gs1.code, 0) << gs1.err;
  EXPECT_NE(gs1.out.find(">(01)09501101530003(10)ABC123</text>"), std::string::npos);
  EXPECT_EQ(gs1.err, "");

  const Outcome raw = RunCli(Barcode("Code128", "(01)09501101530003", {"--svg", "-"}));
  ASSERT_EQ(raw.code, 0) << raw.err;
  EXPECT_EQ(raw.err,
            "corvane barcode: warning: the content begins with a GS1 AI in brackets and is encoded as it stands, "
            "brackets included; add --gs1 to encode GS1 element strings\n");
  EXPECT_EQ(RunCli(Barcode("Code128", "(note) 12", {"--svg", "-"})).err, "");

  // A batch warns per record.
  const std::string batch = WriteTempFile("gs1_batch.jsonl", "{\"content\": \"AB\"}\n{\"content\": \"(10)AB\"}\n");
  const Outcome run = RunCli({"barcode", "--batch", batch, "--type", "Code128", "--out-dir",
                              ::testing::TempDir() + "gs1_batch", "--overwrite"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "corvane barcode: batch file '" + batch +
                         "': line 2: warning: the content begins with a GS1 AI in brackets and is encoded as it "
                         "stands, brackets included; add --gs1 to encode GS1 element strings\n");
}

TEST(BarcodePrint, RefusesSizesColoursAndTextsItCannotPrint) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {Barcode("EAN13", "400638133393", {"--png", "-", "--module-mm", "0.33"}),
       "a PNG sized with --module-mm or --module-mils needs --dpi, the printer's resolution"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--module-mm", "0.33", "--scale", "4"}),
       "--scale and --module-mm (or --module-mils) both set the module; give one (--dpi with --scale prints --scale "
       "dots per module)"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--module-mm", "0.33", "--module-mils", "13"}),
       "give one of --module-mm and --module-mils"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--module-mm", "0.01"}),
       "--module-mm must be from 0.05 to 10 (--module-mils from 2 to 393.7)"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--dpi", "20"}), "--dpi must be from 50 to 4800"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--dpi", "nan"}), "--dpi must be from 50 to 4800"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--module-mils", "-13"}),
       "--module-mm must be from 0.05 to 10 (--module-mils from 2 to 393.7)"},
      {Barcode("EAN13", "400638133393", {"--svg", "-", "--bar-height-mm", "20"}),
       "--bar-height-mm needs the module's size: --module-mm or --module-mils"},
      {Barcode("EAN13", "400638133393",
               {"--svg", "-", "--module-mm", "0.33", "--bar-height-mm", "20", "--height", "50"}),
       "give one of --height and --bar-height-mm"},
      {Barcode("EAN13", "400638133393", {"--terminal", "--dpi", "300"}),
       "--module-mm, --module-mils, --dpi and --bar-height-mm size an --svg or --png drawing"},
      {Barcode("QR", "A", {"--svg", "-", "--fg", "#ffffff", "--bg", "#000000"}),
       "--fg and --bg: the bars (#ffffff) are not darker than the background (#000000): decoders read dark bars on a "
       "light background"},
      {Barcode("QR", "A", {"--png", "-", "--fg", "#ff3333"}),
       "--fg and --bg: bars #ff3333 on #ffffff have a symbol contrast of 0% under the red light of laser scanners; "
       "decoders need at least 50%"},
      {Barcode("Code128", "50% @ 3", {"--png", "-"}),
       "the PNG's 5x7 font has digits, capitals, lower-case letters, the blank and -./()+:*$% but not \"@\" of the "
       "text \"50% @ 3\"; draw it as --svg, or leave the text out with --no-text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome run = RunCli(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("corvane barcode: ") + c.message + "\n");
  }
  // A batch refuses the same.
  const std::string batch = WriteTempFile("print_batch.jsonl", "{\"content\": \"A\"}\n");
  const Outcome run = RunCli({"barcode", "--batch", batch, "--type", "QR", "--out-dir", ::testing::TempDir() + "print",
                              "--format", "png", "--module-mm", "0.5"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("needs --dpi"), std::string::npos) << run.err;
}

#ifdef CORVANE_HAVE_ZXING
// Symbols at their printed size, the small module of each at a label printer's or an office printer's dots,
// read back by a real decoder.
TEST(BarcodePrint, PrintSizedPngsDecode) {
  struct Case {
    std::vector<std::string> args;
    ZXing::BarcodeFormat format;
    const char* decoded;
  };
  const Case cases[] = {
      {Barcode("EAN13", "400638133393", {"--module-mm", "0.264", "--dpi", "203"}), ZXing::BarcodeFormat::EAN13,
       "4006381333931"},
      {Barcode("EAN8", "1234567", {"--module-mm", "0.33", "--dpi", "300"}), ZXing::BarcodeFormat::EAN8, "12345670"},
      {Barcode("GS1-128", "(01)09501101530003(10)abc1", {"--gs1", "--module-mm", "0.495", "--dpi", "203"}),
       ZXing::BarcodeFormat::Code128,
       "0109501101530003"
       "10abc1"},
      {Barcode("Code128", "Lot abc-42", {"--module-mils", "10", "--dpi", "300"}), ZXing::BarcodeFormat::Code128,
       "Lot abc-42"},
      {Barcode("ITF-14", "1234567890123", {"--module-mm", "0.495", "--dpi", "300"}), ZXing::BarcodeFormat::ITF,
       "12345678901231"},
      {Barcode("QR", "https://vesmora.example", {"--module-mm", "0.4", "--dpi", "300"}), ZXing::BarcodeFormat::QRCode,
       "https://vesmora.example"},
      {Barcode("DataMatrix", "07 22125", {"--module-mm", "0.5", "--dpi", "203", "--fg", "#003366"}),
       ZXing::BarcodeFormat::DataMatrix, "07 22125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decoded);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--png", "-"});
    const Outcome run = RunCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const corvane::decoder_test::LumImage image = corvane::decoder_test::ReadPngGrey(run.out);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(corvane::decoder_test::DecodeBytes(image, c.format), std::optional<std::string>(c.decoded));
  }
}
#endif

}  // namespace
}  // namespace corvane_tool
