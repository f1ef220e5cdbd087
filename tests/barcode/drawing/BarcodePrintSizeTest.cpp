// Drawing for print: modules on the printer's dots, nominal bar heights, millimetre SVG, the PNG's resolution,
// the bracketed GS1-128 text and the colours decoders can read.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "barcode/PngChunks.h"
#include "barcode/TBarcodeUtil.h"
#include "barcode/drawing/BarcodeDrawing.h"
#include "barcode/gs1/Gs1ElementStrings.h"

namespace corvane {
namespace {

using png_test::PngDotsPerMetre;

BarcodeSymbol Read(const std::string& content, const char* type) {
  std::string problem;
  const std::optional<BarcodeSymbol> symbol = SymbolFromHash(TBarcodeUtil().Crear(content, type), problem);
  EXPECT_TRUE(symbol.has_value()) << problem;
  return symbol.value_or(BarcodeSymbol{});
}

// The value of an SVG root attribute: width="37.29mm" gives "37.29mm".
std::string Attribute(const std::string& svg, const std::string& name) {
  const std::size_t at = svg.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size() + 3;
  return svg.substr(from, svg.find('"', from) - from);
}

TEST(BarcodePrintSize, ModuleIsRoundedToWholePrinterDots) {
  struct Case {
    double mm, dpi;
    int dots;
  };
  const Case cases[] = {
      {0.33, 300, 4},   // 3.90 dots
      {0.33, 203, 3},   // 2.64
      {0.33, 600, 8},   // 7.80
      {0.264, 203, 2},  // 2.11: the smallest EAN module
      {0.495, 300, 6},  // 5.85
      {0.5, 203, 4},    // 3.996
      {0.1, 96, 1},     // 0.38: never less than one dot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mm) + " mm at " + std::to_string(c.dpi));
    EXPECT_EQ(ModuleDots(c.mm, c.dpi), c.dots);
  }
  EXPECT_NEAR(DotsMm(4, 300), 0.33867, 1e-5);
}

TEST(BarcodePrintSize, NominalBarHeightsFollowTheSymbology) {
  struct Case {
    const char* type;
    std::string content;
    double moduleMm, heightMm;
  };
  const Case cases[] = {
      {"EAN13", "400638133393", 0.33, 22.85},
      {"EAN13", "400638133393", 0.66, 45.70},
      {"UPCA", "03600029145", 0.33, 22.85},
      {"EAN8", "1234567", 0.33, 18.23},
      {"EAN128", "0109501101530003", 0.495, 31.75},
      {"ITF14", "1234567890123", 1.0, 31.75},
      // Others: 15% of the bars' width, at least 6.35 mm.
      {"CODE39", "A", 0.25, 6.35},
      {"CODE128", std::string(40, 'A'), 0.5, 0.15 * 0.5 * (11 * 42 + 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_NEAR(NominalBarHeightMm(Read(c.content, c.type), c.moduleMm), c.heightMm, 0.005);
  }
}

TEST(BarcodePrintSize, SvgInMillimetresKeepsTheModuleViewBox) {
  struct Case {
    const char* type;
    const char* content;
    double moduleMm, barModules;
    const char* width;
    const char* height;
    const char* viewBox;
  };
  const Case cases[] = {
      // 113 modules with the quiet zones; 5 + 69.24 + 10 + 5 modules high.
      {"EAN13", "400638133393", 0.33, 22.85 / 0.33, "37.29mm", "29.45mm", "0 0 113 89.2424"},
      // Bars of 270 dots at 4 dots per module, at 300 dpi.
      {"EAN13", "400638133393", DotsMm(4, 300), 67.5, "38.2693mm", "29.6333mm", "0 0 113 87.5"},
      {"QR", "A", 0.5, 0, "14.5mm", "14.5mm", "0 0 29 29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    DrawStyle style;
    style.barModules = c.barModules;
    const std::string svg = SymbolSvgMm(Read(c.content, c.type), c.moduleMm, style);
    EXPECT_EQ(Attribute(svg, "width"), c.width);
    EXPECT_EQ(Attribute(svg, "height"), c.height);
    EXPECT_EQ(Attribute(svg, "viewBox"), c.viewBox);
  }
  // By --scale the document stays unitless, as it was.
  const std::string scaled = SymbolSvg(Read("400638133393", "EAN13"), 4);
  EXPECT_EQ(Attribute(scaled, "width"), "452");
  EXPECT_EQ(Attribute(scaled, "height"), "280");
}

TEST(BarcodePrintSize, ImageBarsTakeWholeDotsOfAFractionalModuleHeight) {
  DrawStyle style;
  style.barModules = 67.5;  // 270 dots at 4 per module
  const GreyImage image = SymbolImage(Read("400638133393", "EAN13"), 4, style);
  EXPECT_EQ(image.height, (5 + 10 + 5) * 4 + 270);
  // The bars begin 5 modules down and end after 270 rows; the guard bars 5 modules further, in the text band.
  const auto dark = [&](int module, int y) { return image.pixels[std::size_t(y * image.width + module * 4)] == 0; };
  const int top = 5 * 4;
  const int start = 11;         // the start guard's first module
  const int data = 11 + 3 + 3;  // the second digit's first bar (0 is 0001101)
  EXPECT_TRUE(!dark(data, top - 1) && dark(data, top) && dark(data, top + 269) && !dark(data, top + 270));
  EXPECT_TRUE(dark(start, top + 270 + 19) && !dark(start, top + 270 + 20));
}

TEST(BarcodePrintSize, PngCarriesItsResolution) {
  const GreyImage image = SymbolImage(Read("A", "QR"), 2);
  struct Case {
    double dpi;
    unsigned perMetre;
  };
  for (const Case& c : {Case{96, 3780}, Case{203, 7992}, Case{300, 11811}, Case{600, 23622}}) {
    SCOPED_TRACE(c.dpi);
    for (const char* ink : {"#000000", "#003366"}) {  // grey and RGB images alike
      std::string png, problem;
      ASSERT_TRUE(EncodePng(image, png, problem, ink, "#ffffff", c.dpi)) << problem;
      EXPECT_EQ(PngDotsPerMetre(png), std::optional<unsigned>(c.perMetre));
    }
  }
  std::string png, problem;
  ASSERT_TRUE(EncodePng(image, png, problem)) << problem;
  EXPECT_EQ(PngDotsPerMetre(png), std::nullopt);
}

TEST(BarcodePrintSize, Gs1TextShowsTheAisInBrackets) {
  struct Case {
    const char* type;
    std::string content;
    const char* printed;
  };
  const Case cases[] = {
      {"EAN128",
       "0109501101530003"
       "10ABC123\x1D"
       "17260630",
       "(01)09501101530003(10)ABC123(17)260630"},
      {"EAN128",
       "3103000150"
       "21lot 7",
       "(3103)000150(21)lot 7"},
      {"EAN128", "00395011010000000019", "(00)395011010000000019"},
      // Not element strings of known AIs: the text as it stands.
      {"EAN128", "99", "99"},
      {"EAN128", "ABC", "ABC"},
      {"CODE128", "0109501101530003", "0109501101530003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    const BarcodeSymbol symbol = Read(c.content, c.type);
    EXPECT_EQ(symbol.text, c.content);  // the description's text stays the content
    EXPECT_EQ(HumanReadableText(symbol), c.printed);
    EXPECT_NE(SymbolSvg(symbol, 1).find(">" + std::string(c.printed) + "</text>"), std::string::npos);
  }
  // Bracketed, read and bracketed again: the same text.
  for (const char* bracketed : {"(01)09501101530003(10)ABC123(17)260630", "(8006)095011015300030102(10)X(3922)12"}) {
    EXPECT_EQ(Gs1Bracketed(Gs1FromBracketed(bracketed).content), std::optional<std::string>(bracketed));
  }
}

TEST(BarcodePrintSize, ColoursDecodersCannotReadAreRefused) {
  struct Case {
    const char* ink;
    const char* paper;
    const char* problem;  // "" when readable
  };
  const Case cases[] = {
      {"#000000", "#ffffff", ""},
      {"#003366", "#ffffee", ""},
      {"#aa0000", "#ffffff", ""},
      {"#000080", "#ffffcc", ""},
      {"#ffffff", "#000000",
       "the bars (#ffffff) are not darker than the background (#000000): decoders read dark bars on a light "
       "background"},
      {"#777777", "#777777",
       "the bars (#777777) are not darker than the background (#777777): decoders read dark bars on a light "
       "background"},
      {"#ff0000", "#ffffff",
       "bars #ff0000 on #ffffff have a symbol contrast of 0% under the red light of laser scanners; decoders need at "
       "least 50%"},
      {"#cccccc", "#ffffff",
       "bars #cccccc on #ffffff have a symbol contrast of 39% under white light; decoders need "
       "at least 50%"},
      {"#000000", "#333333",
       "bars #000000 on #333333 have a symbol contrast of 3% under white light; decoders need at "
       "least 50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ink) + " on " + c.paper);
    EXPECT_EQ(ColourContrastProblem(c.ink, c.paper), c.problem);
  }
}

TEST(BarcodePrintSize, ImageTextIsDrawnOrItsOmissionNamed) {
  const BarcodeSymbol lower = Read("Lot abc-xyz", "CODE128");
  EXPECT_EQ(ImageTextProblem(lower), "");
  const GreyImage image = SymbolImage(lower, 1);
  const int textTop = 5 + kLinearBarModules;
  int ink = 0;
  for (int y = textTop; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) ink += image.pixels[std::size_t(y * image.width + x)] == 0;
  }
  EXPECT_GT(ink, 50);

  EXPECT_EQ(ImageTextProblem(Read("a@b", "CODE128")),
            "the PNG's 5x7 font has digits, capitals, lower-case letters, the blank and -./()+:*$% but not \"@\" of "
            "the text \"a@b\"");
  // Code 128 packs two digits in 11 modules, the font needs 12.
  const std::string digits(200, '1');
  EXPECT_EQ(ImageTextProblem(Read(digits, "CODE128")),
            "the text \"" + digits + "\" is wider than the symbol in the PNG's 5x7 font");
  DrawStyle noText;
  noText.text = false;
  EXPECT_EQ(ImageTextProblem(Read("a@b", "CODE128"), noText), "");
}

}  // namespace
}  // namespace corvane
