// Drawing a barcode description hash: SVG, PNG and terminal text.
//
// The hash is the one Barcode() answers (TBarcodeUtil::Crear): linear symbols carry `bits` and their left and
// right quiet zones, matrix symbols `matriz` and one quiet zone for all four sides. Drawings keep the quiet
// zones of the hash and put one dark module per '1'. A linear hash with `barraPortadoraModulos` (ITF, ITF-14) is
// drawn with its bearer bars: dark bands that thick directly above and below the bars, across the whole width,
// quiet zones included.
//
// The tool, the typed API (corvane::Symbol) and the Python package all draw through this file, and the typed
// API reads the hash through SymbolFromHash, so every surface draws the same symbol.
//
//   std::optional<BarcodeSymbol> symbol = SymbolFromHash(TBarcodeUtil::New()->Crear(text, "QR"), problem);
//   std::string svg = SymbolSvg(*symbol, 4);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "value/Value.h"

namespace corvane {

// A symbol ready to draw: rows of '0' and '1', and the quiet zone around them in modules.
struct BarcodeSymbol {
  bool linear = false;
  std::vector<std::string> rows;  // a linear symbol has one row, drawn kLinearBarModules tall
  int quietLeft = 0;
  int quietRight = 0;
  int quietVertical = 0;  // above and below
  int bearer = 0;         // linear symbols with bearer bars (ITF, ITF-14): their thickness in modules, else 0
  std::string text;       // the hash's `texto`
  bool showText = false;  // `mostrarTexto`: print the human-readable text under a linear symbol
  std::string type;       // the hash's `barcodeTipo`: "EAN13", "QR", ...
};

// Height of the bars of a linear symbol, in modules; and the light space above and below them.
inline constexpr int kLinearBarModules = 50;
inline constexpr int kLinearVerticalQuiet = 5;
// The band of human-readable text under a linear symbol, in modules, and how far the guard bars of EAN-13 and
// EAN-8 reach into it.
inline constexpr int kTextBandModules = 10;
inline constexpr int kGuardExtensionModules = 5;

// How a symbol is drawn: bar height, colours and whether the human-readable text is shown.
struct DrawStyle {
  double barModules = kLinearBarModules;  // linear symbols only; fractional when set from millimetres
  std::string ink = "#000000";            // "#rrggbb"
  std::string paper = "#ffffff";
  bool text = true;  // the text under a linear symbol whose hash asks for it
};

// Print sizes. A printer puts whole dots, so a module printed at `dpi` dots per inch is the asked width rounded
// to whole dots, at least one; the module's printed width follows from them.
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kMmPerMil = 0.0254;
[[nodiscard]] int ModuleDots(double moduleMm, double dpi);
[[nodiscard]] inline double DotsMm(double dots, double dpi) { return dots * kMmPerInch / dpi; }

// The nominal bar height of a linear symbol with modules `moduleMm` wide, in millimetres, as GS1's symbol
// size tables give it: EAN-13, UPC-A and UPC-E 22.85 mm and EAN-8 18.23 mm at the 0.33 mm module,
// in proportion to the module; GS1-128 and ITF-14 31.75 mm whatever the module (the logistic label height).
// Other linear symbols take the general rule: 15% of the symbol's width without quiet zones, at least 6.35 mm.
[[nodiscard]] double NominalBarHeightMm(const BarcodeSymbol& symbol, double moduleMm);

// Whether decoders can read bars of `ink` on `paper` ("#rrggbb"): "" when they can, else why not. Scanners read
// dark bars on a light background, by white light or the red light of laser scanners, so the bars must be
// darker than the background and the symbol contrast (background reflectance less bar reflectance, the sRGB
// colours' linear relative luminance for white light and their linear red for red light) at least
// kMinSymbolContrast under both.
inline constexpr double kMinSymbolContrast = 0.5;
[[nodiscard]] std::string ColourContrastProblem(const std::string& ink, const std::string& paper);

// "#rrggbb" or "rrggbb" (any case) as "#rrggbb" in lower case; false for anything else.
[[nodiscard]] bool NormalizeColour(const std::string& given, std::string& colour);

// The symbol of a description hash. A refusal (a hash with `error`) or a malformed hash gives nothing and
// sets `problem` to the hash's error text or to what is wrong with it.
[[nodiscard]] std::optional<BarcodeSymbol> SymbolFromHash(const Value& hash, std::string& problem);

// Width and height of the drawing in modules, quiet zones and the text band included.
[[nodiscard]] int SymbolWidthModules(const BarcodeSymbol& symbol);
[[nodiscard]] double SymbolHeightModules(const BarcodeSymbol& symbol, const DrawStyle& style = {});

// An SVG document, `scale` user units per module: one path of crisp rectangles on the paper colour, and under a
// linear symbol whose hash asks for it, the human-readable text: EAN-13 and EAN-8 in their standard layout (the
// first EAN-13 digit left of the bars, the others under the two halves, the guard bars reaching down between
// them), any other linear symbol's text centred.
[[nodiscard]] std::string SymbolSvg(const BarcodeSymbol& symbol, int scale, const DrawStyle& style = {});
// The same drawing sized for print: width and height in millimetres, `moduleMm` per module.
[[nodiscard]] std::string SymbolSvgMm(const BarcodeSymbol& symbol, double moduleMm, const DrawStyle& style = {});
// The human-readable text as drawn under a linear symbol: GS1-128 content as bracketed element strings,
// "(01)09501101530003(10)ABC123", other texts without their control bytes.
[[nodiscard]] std::string HumanReadableText(const BarcodeSymbol& symbol);

// 8-bit grey pixels (0 dark, 255 light), `scale` pixels per module, row-major.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};
// The text is drawn in a 5 x 7 bitmap font (BitmapFont.h), one font pixel per module; a text with a character
// the font lacks, or wider than the symbol, is left out (the SVG drawing shows every text), and
// ImageTextProblem says so beforehand.
[[nodiscard]] GreyImage SymbolImage(const BarcodeSymbol& symbol, int scale, const DrawStyle& style = {});
// Why SymbolImage would leave out the text that the style and the hash ask for; "" when it draws it.
[[nodiscard]] std::string ImageTextProblem(const BarcodeSymbol& symbol, const DrawStyle& style = {});

// The image as PNG bytes, dark pixels in `ink` and light ones in `paper` ("#rrggbb"): 8-bit grey for black on
// white, else RGB; with `dpi` > 0 the pHYs chunk gives the image's resolution, so that it prints true to size.
// False with `problem` set when libpng refuses.
[[nodiscard]] bool EncodePng(const GreyImage& image, std::string& bytes, std::string& problem,
                             const std::string& ink = "#000000", const std::string& paper = "#ffffff", double dpi = 0);

// Terminal text: black on white (ANSI colours, so that the symbol reads the same on dark and light
// terminals), two module rows per line through the Unicode half blocks, one column per module; the text
// of a linear symbol follows on its own line.
[[nodiscard]] std::string SymbolTerminal(const BarcodeSymbol& symbol, bool showText = true);

}  // namespace corvane
