#include "BarcodeDrawing.h"

#include <png.h>

#include <cstring>

#include "Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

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

bool IsModuleRow(const std::string& row) {
  return !row.empty() && row.find_first_not_of("01") == std::string::npos;
}

// The text under a linear symbol: control bytes (the GS separators of GS1 content) are not printed.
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

bool Dark(const BarcodeSymbol& symbol, int moduleRow, int moduleColumn) {
  const int column = moduleColumn - symbol.quietLeft;
  if (symbol.linear) {
    const int row = moduleRow - symbol.quietVertical;
    const std::string& bits = symbol.rows.front();
    return row >= 0 && row < kLinearBarModules && column >= 0 && column < int(bits.size()) && bits[column] == '1';
  }
  const int row = moduleRow - symbol.quietVertical;
  return row >= 0 && row < int(symbol.rows.size()) && column >= 0 && column < int(symbol.rows[row].size()) &&
         symbol.rows[row][column] == '1';
}

}  // namespace

std::optional<BarcodeSymbol> SymbolFromHash(const Value& hash, std::string& problem) {
  if (!hash.IsHash()) {
    problem = "the barcode builder answered no description hash";
    return std::nullopt;
  }
  if (const Value* error = hash.HashRef()->Find("error")) {
    problem = corvane::ValorAString(*error);
    return std::nullopt;
  }
  BarcodeSymbol symbol;
  if (const Value* text = hash.HashRef()->Find("texto")) symbol.text = corvane::ValorAString(*text);
  const Value* show = hash.HashRef()->Find("mostrarTexto");
  symbol.showText = show != nullptr && show->IsLogical() && show->Logical();
  if (const Value* bits = hash.HashRef()->Find("bits"); bits != nullptr && bits->IsText()) {
    symbol.linear = true;
    symbol.rows = {bits->Text()};
    symbol.quietLeft = IntegerEntry(hash, "margenIzquierdoModulos");
    symbol.quietRight = IntegerEntry(hash, "margenDerechoModulos");
    symbol.quietVertical = kLinearVerticalQuiet;
  } else if (const Value* matrix = hash.HashRef()->Find("matriz"); matrix != nullptr && matrix->IsArray()) {
    for (const Value& row : *matrix->ArrayRef()) symbol.rows.push_back(corvane::ValorAString(row));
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

int SymbolHeightModules(const BarcodeSymbol& symbol) {
  return 2 * symbol.quietVertical + (symbol.linear ? kLinearBarModules : int(symbol.rows.size()));
}

std::string SymbolSvg(const BarcodeSymbol& symbol, int scale) {
  const int width = SymbolWidthModules(symbol);
  const bool withText = symbol.linear && symbol.showText && !PrintableSymbolText(symbol.text).empty();
  constexpr int kTextModules = 10;  // room for the text line under the bars
  const int height = SymbolHeightModules(symbol) + (withText ? kTextModules : 0);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(width * scale) +
         "\" height=\"" + std::to_string(height * scale) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<path fill=\"#000000\" d=\"";
  // One rectangle per horizontal run of dark modules in each module row (a whole bar for linear symbols).
  const int rowCount = symbol.linear ? 1 : int(symbol.rows.size());
  const int runHeight = symbol.linear ? kLinearBarModules : 1;
  for (int r = 0; r < rowCount; ++r) {
    const std::string& row = symbol.rows[r];
    for (std::size_t c = 0; c < row.size();) {
      if (row[c] != '1') {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end < row.size() && row[end] == '1') ++end;
      svg += "M" + std::to_string(symbol.quietLeft + int(c)) + "," + std::to_string(symbol.quietVertical + r) +
             "h" + std::to_string(end - c) + "v" + std::to_string(runHeight) + "h-" + std::to_string(end - c) + "z";
      c = end;
    }
  }
  svg += "\"/>\n";
  if (withText) {
    const std::string centre = std::to_string(width / 2) + (width % 2 != 0 ? ".5" : "");
    svg += "<text x=\"" + centre + "\" y=\"" + std::to_string(SymbolHeightModules(symbol) + 7) +
           "\" font-family=\"monospace\" font-size=\"8\" text-anchor=\"middle\" fill=\"#000000\">" +
           XmlEscaped(PrintableSymbolText(symbol.text)) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

GreyImage SymbolImage(const BarcodeSymbol& symbol, int scale) {
  GreyImage image;
  image.width = SymbolWidthModules(symbol) * scale;
  image.height = SymbolHeightModules(symbol) * scale;
  image.pixels.assign(std::size_t(image.width) * std::size_t(image.height), 255);
  const int heightModules = SymbolHeightModules(symbol);
  const int widthModules = SymbolWidthModules(symbol);
  for (int mr = 0; mr < heightModules; ++mr) {
    for (int mc = 0; mc < widthModules; ++mc) {
      if (!Dark(symbol, mr, mc)) continue;
      for (int y = mr * scale; y < (mr + 1) * scale; ++y) {
        std::memset(&image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(mc * scale)], 0,
                    std::size_t(scale));
      }
    }
  }
  return image;
}

bool EncodePng(const GreyImage& image, std::string& bytes, std::string& problem) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    problem = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    problem = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  png_image_free(&png);
  return true;
}

std::string SymbolTerminal(const BarcodeSymbol& symbol) {
  const int width = SymbolWidthModules(symbol);
  std::string out;
  if (symbol.linear) {
    // One column per module; the bars run the full height of each line, with a light line above and below.
    const std::string blank(std::size_t(width), ' ');
    std::string bars;
    for (int c = 0; c < width; ++c) bars += Dark(symbol, symbol.quietVertical, c) ? "\u2588" : " ";
    out += std::string(kTerminalInk) + blank + kTerminalReset + "\n";
    for (int line = 0; line < kTerminalLinearLines; ++line) out += std::string(kTerminalInk) + bars + kTerminalReset + "\n";
    out += std::string(kTerminalInk) + blank + kTerminalReset + "\n";
    if (symbol.showText) out += PrintableSymbolText(symbol.text) + "\n";
    return out;
  }
  const int height = SymbolHeightModules(symbol);
  for (int r = 0; r < height; r += 2) {
    out += kTerminalInk;
    for (int c = 0; c < width; ++c) {
      const bool top = Dark(symbol, r, c);
      const bool bottom = r + 1 < height && Dark(symbol, r + 1, c);
      out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    out += std::string(kTerminalReset) + "\n";
  }
  return out;
}

}  // namespace corvane_tool
