// Drawing a description hash: SVG layout, the image's size and bearer bars, terminal half blocks.
#include "barcode/drawing/BarcodeDrawing.h"

#include <gtest/gtest.h>

#include <string>

#include "barcode/TBarcodeUtil.h"

namespace corvane {
namespace {

BarcodeSymbol Read(const char* content, const char* type) {
  std::string problem;
  const std::optional<BarcodeSymbol> symbol = SymbolFromHash(TBarcodeUtil().Crear(content, type), problem);
  EXPECT_TRUE(symbol.has_value()) << problem;
  return symbol.value_or(BarcodeSymbol{});
}

bool AnyInkInRows(const GreyImage& image, int from, int to, int left, int right) {
  for (int y = from; y < to; ++y) {
    for (int x = left; x < right; ++x) {
      if (image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] < 128) return true;
    }
  }
  return false;
}

TEST(BarcodeDrawing, RefusalsAndMalformedHashesAreNotDrawn) {
  std::string problem;
  EXPECT_FALSE(SymbolFromHash(TBarcodeUtil().Crear("12", "EAN13"), problem).has_value());
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(SymbolFromHash(Value("QR"), problem).has_value());
  EXPECT_EQ(problem, "the barcode builder answered no description hash");
}

TEST(BarcodeDrawing, ImageScaleIsPixelsPerModuleWithTheQuietZones) {
  const GreyImage image = SymbolImage(Read("A", "QR"), 2);
  EXPECT_EQ(image.width, (21 + 2 * 4) * 2);  // version 1 symbol, quiet zone of 4 on each side
  EXPECT_EQ(image.height, image.width);
  std::string png, problem;
  ASSERT_TRUE(EncodePng(image, png, problem)) << problem;
  EXPECT_TRUE(png.starts_with("\x89PNG"));
}

TEST(BarcodeDrawing, SvgKeepsQuietZonesAndPrintsTheTextUnderLinearSymbols) {
  const std::string ean = SymbolSvg(Read("123456789012", "EAN13"), 2);
  // 11 + 95 + 7 modules wide; bars start after the left quiet zone of 11.
  EXPECT_NE(ean.find("viewBox=\"0 0 113 70\""), std::string::npos) << ean;
  EXPECT_NE(ean.find("width=\"226\""), std::string::npos);
  // The guard bars reach 5 modules into the text band; the data bars stop above it.
  EXPECT_NE(ean.find("d=\"M11,5h1v55h-1zM13,5h1v55h-1zM16,5h1v50h-1z"), std::string::npos) << ean;
  // The digits in the standard layout: the first left of the bars, six under each half.
  EXPECT_NE(ean.find("<text x=\"5.5\" y=\"63\""), std::string::npos) << ean;
  EXPECT_NE(ean.find(">1</text>"), std::string::npos);
  EXPECT_NE(ean.find("<text x=\"17.5\" y=\"63\""), std::string::npos);  // digit 2 centred on modules 3..9
  EXPECT_NE(ean.find("<text x=\"64.5\" y=\"63\""), std::string::npos);  // digit 8 centred on modules 50..56
  EXPECT_EQ(ean.find(">1234567890128</text>"), std::string::npos);
  EXPECT_NE(ean.find("shape-rendering=\"crispEdges\""), std::string::npos);

  const std::string qr = SymbolSvg(Read("<&>", "QR"), 1);
  EXPECT_NE(qr.find("viewBox=\"0 0 29 29\""), std::string::npos);
  EXPECT_EQ(qr.find("<text"), std::string::npos);  // no text under matrix symbols
}

TEST(BarcodeDrawing, BearerBarsAboveAndBelowItf) {
  // ITF-14: 10 + 135 + 10 modules wide; 5 quiet rows, a 5-module bearer bar, 50 rows of bars, the bearer bar
  // again, the text band, 5 quiet rows.
  const std::string svg = SymbolSvg(Read("1234567890123", "ITF14"), 1);
  EXPECT_NE(svg.find("viewBox=\"0 0 155 80\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("M0,5h155v5h-155zM0,60h155v5h-155z"), std::string::npos);
  EXPECT_NE(svg.find("M10,10h"), std::string::npos);  // the first bar starts under the top bearer bar

  DrawStyle style;
  style.barModules = 20;
  style.text = false;
  const GreyImage image = SymbolImage(Read("12345", "ITF"), 1, style);
  ASSERT_EQ(image.height, 40);                    // 5 + 5 + 20 + 5 + 5
  EXPECT_TRUE(AnyInkInRows(image, 5, 10, 0, 3));  // the bearer bar runs over the quiet zone
  EXPECT_TRUE(AnyInkInRows(image, 30, 35, 0, 3));
  EXPECT_FALSE(AnyInkInRows(image, 10, 30, 0, 3));  // the quiet zone beside the bars stays light
  EXPECT_FALSE(AnyInkInRows(image, 0, 5, 0, image.width));

  const std::string terminal = SymbolTerminal(Read("12", "ITF"), false);
  EXPECT_NE(terminal.find("\u2584\u2584\u2584"), std::string::npos);
  EXPECT_NE(terminal.find("\u2580\u2580\u2580"), std::string::npos);
  // Symbols without bearer bars keep their drawing.
  EXPECT_EQ(SymbolTerminal(Read("1234567", "EAN8"), false).find("\u2584"), std::string::npos);
}

TEST(BarcodeDrawing, TerminalDrawsHalfBlocks) {
  const std::string qr = SymbolTerminal(Read("A", "QR"));
  std::size_t lines = 0;
  for (const char c : qr) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 15u);  // 29 module rows, two per line
  EXPECT_NE(qr.find("\u2580"), std::string::npos);
  EXPECT_NE(qr.find("\u2584"), std::string::npos);
  EXPECT_TRUE(SymbolTerminal(Read("1234567", "EAN8")).ends_with("\n12345670\n"));
}

}  // namespace
}  // namespace corvane
