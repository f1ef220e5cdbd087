// Symbol: the barcode builder's description hash read into typed modules, by the reading that drawing uses.
#include <string>

#include "barcode/drawing/BarcodeDrawing.h"
#include "corvane/corvane.hpp"

namespace corvane {
namespace {

// The symbol as drawing holds it; a linear symbol gets drawing's light space above and below its bars.
BarcodeSymbol Drawable(const Symbol& symbol) {
  BarcodeSymbol drawable;
  drawable.linear = symbol.linear();
  for (const std::vector<bool>& row : symbol.modules) {
    std::string text;
    text.reserve(row.size());
    for (const bool dark : row) text.push_back(dark ? '1' : '0');
    drawable.rows.push_back(std::move(text));
  }
  drawable.quietLeft = symbol.quietLeft;
  drawable.quietRight = symbol.quietRight;
  drawable.quietVertical = drawable.linear ? kLinearVerticalQuiet : symbol.quietTop;
  drawable.bearer = symbol.bearer;
  drawable.text = symbol.text;
  drawable.showText = symbol.showText;
  drawable.type = symbol.type;
  return drawable;
}

}  // namespace

Symbol Symbol::FromDescription(const Value& description) {
  Symbol symbol;
  symbol.description = description;
  if (!description.IsHash()) {
    symbol.error = "no barcode description";
    return symbol;
  }
  std::string problem;
  const std::optional<BarcodeSymbol> read = SymbolFromHash(description, problem);
  if (!read) {
    symbol.error = problem;  // the builder's refusal, or what makes the hash undrawable
    return symbol;
  }
  symbol.type = read->type;
  symbol.text = read->text;
  symbol.showText = read->showText;
  for (const std::string& row : read->rows) {
    std::vector<bool>& modules = symbol.modules.emplace_back();
    modules.reserve(row.size());
    for (const char c : row) modules.push_back(c == '1');
  }
  symbol.quietLeft = read->quietLeft;
  symbol.quietRight = read->quietRight;
  // A linear symbol's bars run from edge to edge of its description: no quiet zone above or below.
  if (!read->linear) symbol.quietTop = symbol.quietBottom = read->quietVertical;
  symbol.bearer = read->bearer;
  return symbol;
}

std::string Symbol::svg(int scale) const {
  if (!ok() || modules.empty() || scale < 1) return "";
  return SymbolSvg(Drawable(*this), scale);
}

}  // namespace corvane
