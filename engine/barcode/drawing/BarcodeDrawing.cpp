#include "barcode/drawing/BarcodeDrawing.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "barcode/drawing/BitmapFont.h"
#include "value/Utf8.h"

namespace corvane {
namespace {

// A terminal shows a linear symbol this many lines tall: scanners need height, the screen has little.
constexpr int kTerminalLinearLines = 6;
constexpr const char* kTerminalInk = "\x1b[30;107m";  // black on bright white
constexpr const char* kTerminalReset = "\x1b[0m";

int IntegerEntry(const Value& hash, std::string_view key) {
  const Value* entry = hash.HashRef()->Find(key);
  if (entry == nullptr || !entry->IsNumber()) return -1;
  const double n = entry->Number();
  return n >= 0 && n <= 1000 ? int(n) : -1;
}

bool IsModuleRow(const std::string& row) { return !row.empty() && row.find_first_not_of("01") == std::string::npos; }

// The text under a linear symbol: control bytes (the GS separators of GS1 content) are not printed, and
// each maximal ill-formed UTF-8 subpart becomes U+FFFD, as Unicode recommends, so that SVG stays valid.
std::string PrintableSymbolText(const std::string& text) {
  std::string printable;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 32 && c != 127) printable.push_back(c);
  }
  return SanitizeUtf8(printable);
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Where the parts of a drawing go, in modules.
struct Layout {
  int barModules = kLinearBarModules;
  bool text = false;           // a text band under the bars
  bool ean = false;            // EAN-13 / EAN-8 digit layout with extended guard bars
  std::string printable;       // the text as printed
  std::vector<int> glyphLeft;  // per character of `printable` in the EAN layout: its glyph's first column
};

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The guard bars of EAN-13 (start, centre, end) and EAN-8, by module of the symbol.
bool IsGuardModule(const BarcodeSymbol& symbol, int column) {
  if (symbol.type == "EAN13") return column < 3 || (column >= 45 && column < 50) || column >= 92;
  return column < 3 || (column >= 31 && column < 36) || column >= 64;
}

Layout LayoutOf(const BarcodeSymbol& symbol, const DrawStyle& style) {
  Layout layout;
  if (!symbol.linear) return layout;
  layout.barModules = style.barModules;
  layout.printable = PrintableSymbolText(symbol.text);
  layout.text = style.text && symbol.showText && !layout.printable.empty();
  if (!layout.text) return layout;
  const std::string& t = layout.printable;
  const int bits = int(symbol.rows.front().size());
  // Each digit sits in its 7-module symbol character, the glyph centred in it; EAN-13's first digit is
  // encoded in the parity of the left half, so it stands in the quiet zone before the bars.
  if (symbol.type == "EAN13" && t.size() == 13 && AllDigits(t) && bits == 95) {
    layout.ean = true;
    layout.glyphLeft.push_back(symbol.quietLeft - 8);
    for (int i = 1; i <= 6; ++i) layout.glyphLeft.push_back(symbol.quietLeft + 3 + 7 * (i - 1) + 1);
    for (int i = 7; i <= 12; ++i) layout.glyphLeft.push_back(symbol.quietLeft + 50 + 7 * (i - 7) + 1);
  } else if (symbol.type == "EAN8" && t.size() == 8 && AllDigits(t) && bits == 67) {
    layout.ean = true;
    for (int i = 0; i < 4; ++i) layout.glyphLeft.push_back(symbol.quietLeft + 3 + 7 * i + 1);
    for (int i = 4; i < 8; ++i) layout.glyphLeft.push_back(symbol.quietLeft + 36 + 7 * (i - 4) + 1);
  }
  return layout;
}

int HeightOf(const BarcodeSymbol& symbol, const Layout& layout) {
  if (!symbol.linear) return 2 * symbol.quietVertical + int(symbol.rows.size());
  return 2 * symbol.quietVertical + 2 * symbol.bearer + layout.barModules + (layout.text ? kTextBandModules : 0);
}

// The first module row of a linear symbol's bars, below the quiet zone and the top bearer bar.
int BarsTop(const BarcodeSymbol& symbol) { return symbol.quietVertical + symbol.bearer; }

// Whether a module row lies in one of the bearer bars (which run across the whole width).
bool InBearer(const BarcodeSymbol& symbol, const Layout& layout, int moduleRow) {
  if (!symbol.linear || symbol.bearer == 0) return false;
  const int top = symbol.quietVertical;
  const int bottom = BarsTop(symbol) + layout.barModules;
  return (moduleRow >= top && moduleRow < top + symbol.bearer) ||
         (moduleRow >= bottom && moduleRow < bottom + symbol.bearer);
}

// How many module rows the bar of this symbol column runs down from the top of the bars.
int BarRows(const BarcodeSymbol& symbol, const Layout& layout, int column) {
  return layout.ean && IsGuardModule(symbol, column) ? layout.barModules + kGuardExtensionModules : layout.barModules;
}

bool Dark(const BarcodeSymbol& symbol, const Layout& layout, int moduleRow, int moduleColumn) {
  const int column = moduleColumn - symbol.quietLeft;
  const int row = moduleRow - (symbol.linear ? BarsTop(symbol) : symbol.quietVertical);
  if (InBearer(symbol, layout, moduleRow)) return true;
  if (symbol.linear) {
    const std::string& bits = symbol.rows.front();
    return column >= 0 && column < int(bits.size()) && bits[column] == '1' && row >= 0 &&
           row < BarRows(symbol, layout, column);
  }
  return row >= 0 && row < int(symbol.rows.size()) && column >= 0 && column < int(symbol.rows[row].size()) &&
         symbol.rows[row][column] == '1';
}

void AppendInt(std::string& out, int value) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

std::string Number(double value) {
  const int whole = int(value);
  return std::to_string(whole) + (value - whole > 0.25 ? ".5" : "");
}

// The glyphs' first columns for a centred text: 6 modules per character, or nothing when it does not fit.
std::vector<int> CentredGlyphs(const std::string& text, int width) {
  const int used = 6 * int(text.size()) - 1;
  if (used > width) return {};
  std::vector<int> left;
  for (std::size_t i = 0; i < text.size(); ++i) left.push_back((width - used) / 2 + 6 * int(i));
  return left;
}

}  // namespace

bool NormalizeColour(const std::string& given, std::string& colour) {
  const std::string_view hex = given.starts_with('#') ? std::string_view(given).substr(1) : std::string_view(given);
  if (hex.size() != 6 ||
      !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
    return false;
  }
  colour = "#";
  for (const char c : hex) colour.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  return true;
}

std::optional<BarcodeSymbol> SymbolFromHash(const Value& hash, std::string& problem) {
  if (!hash.IsHash()) {
    problem = "the barcode builder answered no description hash";
    return std::nullopt;
  }
  if (const Value* error = hash.HashRef()->Find("error")) {
    problem = ValorAString(*error);
    return std::nullopt;
  }
  BarcodeSymbol symbol;
  if (const Value* text = hash.HashRef()->Find("texto")) symbol.text = ValorAString(*text);
  if (const Value* type = hash.HashRef()->Find("barcodeTipo")) symbol.type = ValorAString(*type);
  const Value* show = hash.HashRef()->Find("mostrarTexto");
  symbol.showText = show != nullptr && show->IsLogical() && show->Logical();
  if (const Value* bits = hash.HashRef()->Find("bits"); bits != nullptr && bits->IsText()) {
    symbol.linear = true;
    symbol.rows = {bits->Text()};
    symbol.quietLeft = IntegerEntry(hash, "margenIzquierdoModulos");
    symbol.quietRight = IntegerEntry(hash, "margenDerechoModulos");
    symbol.quietVertical = kLinearVerticalQuiet;
    symbol.bearer = std::max(0, IntegerEntry(hash, "barraPortadoraModulos"));
  } else if (const Value* matrix = hash.HashRef()->Find("matriz"); matrix != nullptr && matrix->IsArray()) {
    for (const Value& row : *matrix->ArrayRef()) symbol.rows.push_back(ValorAString(row));
    symbol.quietLeft = symbol.quietRight = symbol.quietVertical = IntegerEntry(hash, "margenModulos");
  }
  bool wellFormed = !symbol.rows.empty() && symbol.quietLeft >= 0 && symbol.quietRight >= 0;
  for (const std::string& row : symbol.rows) {
    wellFormed = wellFormed && IsModuleRow(row) && row.size() == symbol.rows.front().size();
  }
  if (!wellFormed) {
    problem = "the description hash holds no drawable symbol";
    return std::nullopt;
  }
  return symbol;
}

int SymbolWidthModules(const BarcodeSymbol& symbol) {
  return symbol.quietLeft + int(symbol.rows.front().size()) + symbol.quietRight;
}

int SymbolHeightModules(const BarcodeSymbol& symbol, const DrawStyle& style) {
  return HeightOf(symbol, LayoutOf(symbol, style));
}

std::string SymbolSvg(const BarcodeSymbol& symbol, int scale, const DrawStyle& style) {
  const Layout layout = LayoutOf(symbol, style);
  const int width = SymbolWidthModules(symbol);
  const int height = HeightOf(symbol, layout);
  std::string svg;
  svg.reserve(1024 + 24 * symbol.rows.size() * symbol.rows.front().size() / 2);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(width * scale) +
         "\" height=\"" + std::to_string(height * scale) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + style.paper + "\"/>\n<path fill=\"" + style.ink + "\" d=\"";
  // One rectangle per horizontal run of dark modules in each module row; a linear symbol's runs are whole
  // bars, split where a guard bar reaches lower than its neighbours.
  const int rowCount = symbol.linear ? 1 : int(symbol.rows.size());
  for (int r = 0; r < rowCount; ++r) {
    const std::string& row = symbol.rows[r];
    for (std::size_t c = 0; c < row.size();) {
      if (row[c] != '1') {
        ++c;
        continue;
      }
      const int runHeight = symbol.linear ? BarRows(symbol, layout, int(c)) : 1;
      std::size_t end = c;
      while (end < row.size() && row[end] == '1' &&
             (!symbol.linear || BarRows(symbol, layout, int(end)) == runHeight)) {
        ++end;
      }
      // Appended in place: a QR symbol has a thousand runs, and a batch draws many symbols.
      const int runWidth = int(end - c);
      svg.push_back('M');
      AppendInt(svg, symbol.quietLeft + int(c));
      svg.push_back(',');
      AppendInt(svg, (symbol.linear ? BarsTop(symbol) : symbol.quietVertical) + r);
      svg.push_back('h');
      AppendInt(svg, runWidth);
      svg.push_back('v');
      AppendInt(svg, runHeight);
      svg.append("h-");
      AppendInt(svg, runWidth);
      svg.push_back('z');
      c = end;
    }
  }
  // The bearer bars, above and below the bars across the whole width.
  if (symbol.linear && symbol.bearer > 0) {
    for (const int top : {symbol.quietVertical, BarsTop(symbol) + layout.barModules}) {
      svg += "M0,";
      AppendInt(svg, top);
      svg.push_back('h');
      AppendInt(svg, width);
      svg.push_back('v');
      AppendInt(svg, symbol.bearer);
      svg += "h-";
      AppendInt(svg, width);
      svg.push_back('z');
    }
  }
  svg += "\"/>\n";
  if (layout.text) {
    const int baseline = BarsTop(symbol) + symbol.bearer + layout.barModules + 8;
    const std::string font =
        "\" font-family=\"monospace\" font-size=\"8\" text-anchor=\"middle\" fill=\"" + style.ink + "\">";
    if (layout.ean) {
      for (std::size_t i = 0; i < layout.printable.size(); ++i) {
        svg += "<text x=\"" + Number(layout.glyphLeft[i] + kGlyphWidth / 2.0) + "\" y=\"" + std::to_string(baseline) +
               font + layout.printable[i] + "</text>\n";
      }
    } else {
      svg += "<text x=\"" + Number(width / 2.0) + "\" y=\"" + std::to_string(baseline) + font +
             XmlEscaped(layout.printable) + "</text>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

GreyImage SymbolImage(const BarcodeSymbol& symbol, int scale, const DrawStyle& style) {
  const Layout layout = LayoutOf(symbol, style);
  GreyImage image;
  const int widthModules = SymbolWidthModules(symbol);
  const int heightModules = HeightOf(symbol, layout);
  image.width = widthModules * scale;
  image.height = heightModules * scale;
  image.pixels.assign(std::size_t(image.width) * std::size_t(image.height), 255);
  const auto inkModule = [&](int mr, int mc) {
    for (int y = mr * scale; y < (mr + 1) * scale; ++y) {
      std::memset(&image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(mc * scale)], 0,
                  std::size_t(scale));
    }
  };
  for (int mr = 0; mr < heightModules; ++mr) {
    for (int mc = 0; mc < widthModules; ++mc) {
      if (Dark(symbol, layout, mr, mc)) inkModule(mr, mc);
    }
  }
  if (!layout.text) return image;
  const bool drawable =
      std::all_of(layout.printable.begin(), layout.printable.end(), [](char c) { return Glyph(c) != nullptr; });
  const std::vector<int> left = layout.ean ? layout.glyphLeft : CentredGlyphs(layout.printable, widthModules);
  if (!drawable || left.size() != layout.printable.size()) return image;
  const int top = BarsTop(symbol) + symbol.bearer + layout.barModules + 2;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto& rows = *Glyph(layout.printable[i]);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        const int mc = left[i] + gx;
        if (rows[std::size_t(gy)][std::size_t(gx)] == '#' && mc >= 0 && mc < widthModules) inkModule(top + gy, mc);
      }
    }
  }
  return image;
}

namespace {

int HexByte(const std::string& colour, std::size_t at) { return std::stoi(colour.substr(at, 2), nullptr, 16); }

}  // namespace

bool EncodePng(const GreyImage& image, std::string& bytes, std::string& problem, const std::string& ink,
               const std::string& paper) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  const bool grey = ink == "#000000" && paper == "#ffffff";
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb;
  if (!grey) {
    // Each pixel's ink share (0 ink, 255 paper) mixed between the two colours.
    rgb.resize(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        const int a = HexByte(ink, 1 + 2 * k);
        const int b = HexByte(paper, 1 + 2 * k);
        rgb[3 * i + k] = std::uint8_t(a + (b - a) * image.pixels[i] / 255);
      }
    }
  }
  const void* pixels = grey ? static_cast<const void*>(image.pixels.data()) : static_cast<const void*>(rgb.data());
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
    problem = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, nullptr)) {
    problem = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  png_image_free(&png);
  return true;
}

std::string SymbolTerminal(const BarcodeSymbol& symbol, bool showText) {
  const Layout layout;  // the terminal draws plain bars, the text on a line of its own
  const int width = SymbolWidthModules(symbol);
  std::string out;
  if (symbol.linear) {
    // One column per module; the bars run the full height of each line, with a light line above and below.
    const std::string blank(std::size_t(width), ' ');
    std::string bars;
    for (int c = 0; c < width; ++c) bars += Dark(symbol, layout, BarsTop(symbol), c) ? "\u2588" : " ";
    // Bearer bars as a line of lower and of upper half blocks touching the bars.
    std::string topBearer, bottomBearer;
    for (int c = 0; c < width; ++c) topBearer += "\u2584", bottomBearer += "\u2580";
    out += std::string(kTerminalInk) + (symbol.bearer > 0 ? topBearer : blank) + kTerminalReset + "\n";
    for (int line = 0; line < kTerminalLinearLines; ++line)
      out += std::string(kTerminalInk) + bars + kTerminalReset + "\n";
    out += std::string(kTerminalInk) + (symbol.bearer > 0 ? bottomBearer : blank) + kTerminalReset + "\n";
    if (symbol.showText && showText) out += PrintableSymbolText(symbol.text) + "\n";
    return out;
  }
  const int height = HeightOf(symbol, layout);
  for (int r = 0; r < height; r += 2) {
    out += kTerminalInk;
    for (int c = 0; c < width; ++c) {
      const bool top = Dark(symbol, layout, r, c);
      const bool bottom = r + 1 < height && Dark(symbol, layout, r + 1, c);
      out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    out += std::string(kTerminalReset) + "\n";
  }
  return out;
}

}  // namespace corvane
