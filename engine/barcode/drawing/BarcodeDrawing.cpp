#include "barcode/drawing/BarcodeDrawing.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "barcode/drawing/BitmapFont.h"
#include "barcode/gs1/Gs1ElementStrings.h"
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
  double barModules = kLinearBarModules;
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
  layout.printable = HumanReadableText(symbol);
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

double HeightOf(const BarcodeSymbol& symbol, const Layout& layout) {
  if (!symbol.linear) return 2 * symbol.quietVertical + int(symbol.rows.size());
  return 2 * symbol.quietVertical + 2 * symbol.bearer + layout.barModules + (layout.text ? kTextBandModules : 0);
}

// The first module row of a linear symbol's bars, below the quiet zone and the top bearer bar.
int BarsTop(const BarcodeSymbol& symbol) { return symbol.quietVertical + symbol.bearer; }

// Whether a point `y` modules from the top lies in one of the bearer bars (which run across the whole width).
bool InBearer(const BarcodeSymbol& symbol, const Layout& layout, double y) {
  if (!symbol.linear || symbol.bearer == 0) return false;
  const int top = symbol.quietVertical;
  const double bottom = BarsTop(symbol) + layout.barModules;
  return (y >= top && y < top + symbol.bearer) || (y >= bottom && y < bottom + symbol.bearer);
}

// How many modules the bar of this symbol column runs down from the top of the bars.
double BarRows(const BarcodeSymbol& symbol, const Layout& layout, int column) {
  return layout.ean && IsGuardModule(symbol, column) ? layout.barModules + kGuardExtensionModules : layout.barModules;
}

// Whether the point `y` modules from the top (a module row's index, or a pixel's centre) in this module column
// is dark.
bool Dark(const BarcodeSymbol& symbol, const Layout& layout, double y, int moduleColumn) {
  const int column = moduleColumn - symbol.quietLeft;
  if (InBearer(symbol, layout, y)) return true;
  if (symbol.linear) {
    const std::string& bits = symbol.rows.front();
    const double down = y - BarsTop(symbol);
    return column >= 0 && column < int(bits.size()) && bits[column] == '1' && down >= 0 &&
           down < BarRows(symbol, layout, column);
  }
  const int row = int(std::floor(y)) - symbol.quietVertical;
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

// A length in modules or millimetres: whole numbers as integers, others to four decimals without trailing zeros.
void AppendDecimal(std::string& out, double value) {
  char digits[32];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(digits, end);
}

std::string Decimal(double value) {
  std::string out;
  AppendDecimal(out, value);
  return out;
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

double SymbolHeightModules(const BarcodeSymbol& symbol, const DrawStyle& style) {
  return HeightOf(symbol, LayoutOf(symbol, style));
}

namespace {

// The SVG document, its user unit a module; `unit` is the module's size in the width and height ("mm" or
// "" for unitless).
std::string SvgDocument(const BarcodeSymbol& symbol, double moduleSize, const char* unit, const DrawStyle& style) {
  const Layout layout = LayoutOf(symbol, style);
  const int width = SymbolWidthModules(symbol);
  const double height = HeightOf(symbol, layout);
  std::string svg;
  svg.reserve(1024 + 24 * symbol.rows.size() * symbol.rows.front().size() / 2);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Decimal(width * moduleSize) + unit +
         "\" height=\"" + Decimal(height * moduleSize) + unit + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         Decimal(height) + "\" shape-rendering=\"crispEdges\">\n";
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
      const double runHeight = symbol.linear ? BarRows(symbol, layout, int(c)) : 1;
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
      AppendDecimal(svg, runHeight);
      svg.append("h-");
      AppendInt(svg, runWidth);
      svg.push_back('z');
      c = end;
    }
  }
  // The bearer bars, above and below the bars across the whole width.
  if (symbol.linear && symbol.bearer > 0) {
    for (const double top : {double(symbol.quietVertical), BarsTop(symbol) + layout.barModules}) {
      svg += "M0,";
      AppendDecimal(svg, top);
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
    const std::string baseline = Decimal(BarsTop(symbol) + symbol.bearer + layout.barModules + 8);
    const std::string font =
        "\" font-family=\"monospace\" font-size=\"8\" text-anchor=\"middle\" fill=\"" + style.ink + "\">";
    if (layout.ean) {
      for (std::size_t i = 0; i < layout.printable.size(); ++i) {
        svg += "<text x=\"" + Number(layout.glyphLeft[i] + kGlyphWidth / 2.0) + "\" y=\"" + baseline + font +
               layout.printable[i] + "</text>\n";
      }
    } else {
      svg +=
          "<text x=\"" + Number(width / 2.0) + "\" y=\"" + baseline + font + XmlEscaped(layout.printable) + "</text>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace

std::string SymbolSvg(const BarcodeSymbol& symbol, int scale, const DrawStyle& style) {
  return SvgDocument(symbol, scale, "", style);
}

std::string SymbolSvgMm(const BarcodeSymbol& symbol, double moduleMm, const DrawStyle& style) {
  return SvgDocument(symbol, moduleMm, "mm", style);
}

std::string HumanReadableText(const BarcodeSymbol& symbol) {
  if (symbol.type == "EAN128") {
    if (std::optional<std::string> bracketed = Gs1Bracketed(symbol.text)) return SanitizeUtf8(*bracketed);
  }
  return PrintableSymbolText(symbol.text);
}

namespace {

// The first column of each glyph of the text under a linear symbol, or nothing when it does not fit.
std::vector<int> GlyphColumns(const BarcodeSymbol& symbol, const Layout& layout) {
  return layout.ean ? layout.glyphLeft : CentredGlyphs(layout.printable, SymbolWidthModules(symbol));
}

}  // namespace

GreyImage SymbolImage(const BarcodeSymbol& symbol, int scale, const DrawStyle& style) {
  const Layout layout = LayoutOf(symbol, style);
  GreyImage image;
  const int widthModules = SymbolWidthModules(symbol);
  image.width = widthModules * scale;
  image.height = int(std::lround(HeightOf(symbol, layout) * scale));
  image.pixels.assign(std::size_t(image.width) * std::size_t(image.height), 255);
  // Ink from pixel row `from` to `to` of a module column.
  const auto ink = [&](int from, int to, int mc) {
    for (int y = std::max(from, 0); y < std::min(to, image.height); ++y) {
      std::memset(&image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(mc * scale)], 0,
                  std::size_t(scale));
    }
  };
  // Each pixel row is dark where its centre is: a bar height in millimetres need not be whole modules.
  for (int y = 0; y < image.height; ++y) {
    for (int mc = 0; mc < widthModules; ++mc) {
      if (Dark(symbol, layout, (y + 0.5) / scale, mc)) ink(y, y + 1, mc);
    }
  }
  if (!layout.text || !ImageTextProblem(symbol, style).empty()) return image;
  const std::vector<int> left = GlyphColumns(symbol, layout);
  const double top = BarsTop(symbol) + symbol.bearer + layout.barModules + 2;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto& rows = *Glyph(layout.printable[i]);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      const int from = int(std::lround((top + gy) * scale));
      const int to = int(std::lround((top + gy + 1) * scale));
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        const int mc = left[i] + gx;
        if (rows[std::size_t(gy)][std::size_t(gx)] == '#' && mc >= 0 && mc < widthModules) ink(from, to, mc);
      }
    }
  }
  return image;
}

std::string ImageTextProblem(const BarcodeSymbol& symbol, const DrawStyle& style) {
  const Layout layout = LayoutOf(symbol, style);
  if (!layout.text) return "";
  std::string missing;
  for (const char c : layout.printable) {
    if (Glyph(c) == nullptr && missing.find(c) == std::string::npos) missing.push_back(c);
  }
  if (!missing.empty()) {
    return "the PNG's 5x7 font has digits, capitals, lower-case letters, the blank and -./()+:*$% but not \"" +
           SanitizeUtf8(missing) + "\" of the text \"" + layout.printable + "\"";
  }
  if (GlyphColumns(symbol, layout).size() != layout.printable.size()) {
    return "the text \"" + layout.printable + "\" is wider than the symbol in the PNG's 5x7 font";
  }
  return "";
}

int ModuleDots(double moduleMm, double dpi) { return std::max(1, int(std::lround(moduleMm * dpi / kMmPerInch))); }

double NominalBarHeightMm(const BarcodeSymbol& symbol, double moduleMm) {
  // GS1's nominal sizes are given at the 0.33 mm module (magnification 100%).
  constexpr double kNominalModuleMm = 0.33;
  const std::string& type = symbol.type;
  if (type == "EAN13" || type == "EAN13ADDON" || type == "UPCA" || type == "UPCE") {
    return 22.85 * moduleMm / kNominalModuleMm;
  }
  if (type == "EAN8" || type == "EAN8ADDON") return 18.23 * moduleMm / kNominalModuleMm;
  if (type == "EAN128" || type == "ITF14") return 31.75;
  return std::max(6.35, 0.15 * double(symbol.rows.front().size()) * moduleMm);
}

namespace {

int HexByte(const std::string& colour, std::size_t at) { return std::stoi(colour.substr(at, 2), nullptr, 16); }

// The reflectance of an sRGB channel: its linear value.
double LinearChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Under white light, the relative luminance.
double WhiteReflectance(const std::string& colour) {
  return 0.2126 * LinearChannel(HexByte(colour, 1)) + 0.7152 * LinearChannel(HexByte(colour, 3)) +
         0.0722 * LinearChannel(HexByte(colour, 5));
}

double RedReflectance(const std::string& colour) { return LinearChannel(HexByte(colour, 1)); }

std::string Percent(double share) { return std::to_string(int(std::floor(share * 100))) + "%"; }

}  // namespace

std::string ColourContrastProblem(const std::string& ink, const std::string& paper) {
  const double white = WhiteReflectance(paper) - WhiteReflectance(ink);
  if (white <= 0) {
    return "the bars (" + ink + ") are not darker than the background (" + paper +
           "): decoders read dark bars on a light background";
  }
  const double red = RedReflectance(paper) - RedReflectance(ink);
  if (white >= kMinSymbolContrast && red >= kMinSymbolContrast) return "";
  const bool underRed = red < white - 1e-9;  // a grey reflects alike under both
  return "bars " + ink + " on " + paper + " have a symbol contrast of " + Percent(underRed ? red : white) +
         (underRed ? " under the red light of laser scanners" : " under white light") + "; decoders need at least " +
         Percent(kMinSymbolContrast);
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = std::string("PNG: ") + message;
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// libpng reports a failure by a long jump back here, so no object with a destructor lives in this frame.
bool WritePng(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colourType, double dpi,
              png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    const auto perMetre = png_uint_32(std::lround(dpi * 1000 / kMmPerInch));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const GreyImage& image, std::string& bytes, std::string& problem, const std::string& ink,
               const std::string& paper, double dpi) {
  const bool grey = ink == "#000000" && paper == "#ffffff";
  const std::size_t channels = grey ? 1 : 3;
  std::vector<std::uint8_t> pixels = grey ? image.pixels : std::vector<std::uint8_t>(image.pixels.size() * 3);
  if (!grey) {
    // Each pixel's ink share (0 ink, 255 paper) mixed between the two colours.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        const int a = HexByte(ink, 1 + 2 * k);
        const int b = HexByte(paper, 1 + 2 * k);
        pixels[3 * i + k] = std::uint8_t(a + (b - a) * image.pixels[i] / 255);
      }
    }
  }
  std::vector<png_bytep> rows(std::size_t(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * std::size_t(image.width) * channels;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, PngFailed, IgnorePngWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    problem = "PNG: out of memory";
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  bytes.clear();
  png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
  const bool written = WritePng(png, info, png_uint_32(image.width), png_uint_32(image.height),
                                grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, dpi, rows.data());
  png_destroy_write_struct(&png, &info);
  return written;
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
    if (symbol.showText && showText) out += HumanReadableText(symbol) + "\n";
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
