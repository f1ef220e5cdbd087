// Drawing a barcode description hash: SVG, PNG and terminal text.
//
// The hash is the one Barcode() answers (TBarcodeUtil::Crear): linear symbols carry `bits` and their left and
// right quiet zones, matrix symbols `matriz` and one quiet zone for all four sides. Drawings keep the quiet
// zones of the hash and put one dark module per '1'.
//
//   std::optional<BarcodeSymbol> symbol = SymbolFromHash(TBarcodeUtil::New()->Crear(text, "QR"), problem);
//   std::string svg = SymbolSvg(*symbol, 4);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "value/Value.h"

namespace corvane_tool {

// A symbol ready to draw: rows of '0' and '1', and the quiet zone around them in modules.
struct BarcodeSymbol {
  bool linear = false;
  std::vector<std::string> rows;  // a linear symbol has one row, drawn kLinearBarModules tall
  int quietLeft = 0;
  int quietRight = 0;
  int quietVertical = 0;  // above and below
  std::string text;       // the hash's `texto`
  bool showText = false;  // `mostrarTexto`: print the human-readable text under a linear symbol
};

// Height of the bars of a linear symbol, in modules; and the light space above and below them.
inline constexpr int kLinearBarModules = 50;
inline constexpr int kLinearVerticalQuiet = 5;

// The symbol of a description hash. A refusal (a hash with `error`) or a malformed hash gives nothing and
// sets `problem` to the hash's error text or to what is wrong with it.
[[nodiscard]] std::optional<BarcodeSymbol> SymbolFromHash(const corvane::Value& hash, std::string& problem);

// Width and height of the drawing in modules, quiet zones included (not the text under a linear symbol).
[[nodiscard]] int SymbolWidthModules(const BarcodeSymbol& symbol);
[[nodiscard]] int SymbolHeightModules(const BarcodeSymbol& symbol);

// An SVG document, `scale` user units per module: one path of crisp rectangles on a white background, and
// under a linear symbol whose hash asks for it, the human-readable text.
[[nodiscard]] std::string SymbolSvg(const BarcodeSymbol& symbol, int scale);

// 8-bit grey pixels (0 dark, 255 light), `scale` pixels per module, row-major.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
[[nodiscard]] GreyImage SymbolImage(const BarcodeSymbol& symbol, int scale);

// The image as PNG bytes; false with `problem` set when libpng refuses.
[[nodiscard]] bool EncodePng(const GreyImage& image, std::string& bytes, std::string& problem);

// Terminal text: black on white (ANSI colours, so that the symbol reads the same on dark and light
// terminals), two module rows per line through the Unicode half blocks, one column per module; the text
// of a linear symbol follows on its own line.
[[nodiscard]] std::string SymbolTerminal(const BarcodeSymbol& symbol);

}  // namespace corvane_tool
