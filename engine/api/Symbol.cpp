// Symbol: the barcode builder's description hash read into typed modules.
#include <string>

#include "corvane/corvane.hpp"

namespace corvane {
namespace {

// A row of modules as the builder writes it: a text of "1" (dark) and "0" (light).
std::vector<bool> ModuleRow(const Value& row) {
  std::vector<bool> modules;
  const std::string text = ValorAString(row);
  modules.reserve(text.size());
  for (const char c : text) modules.push_back(c == '1');
  return modules;
}

int Modules(const Value& description, std::string_view key) {
  const Value v = HashGet(description, key);
  return v.IsNumber() ? static_cast<int>(v.Number()) : 0;
}

}  // namespace

Symbol Symbol::FromDescription(const Value& description) {
  Symbol symbol;
  symbol.description = description;
  if (!description.IsHash()) {
    symbol.error = "no barcode description";
    return symbol;
  }
  symbol.type = ValorAString(HashGet(description, "barcodeTipo"));
  symbol.text = ValorAString(HashGet(description, "texto"));
  const Value show = HashGet(description, "mostrarTexto");
  symbol.showText = show.IsLogical() && show.Logical();
  if (const Value error = HashGet(description, "error"); !error.IsNil()) {
    symbol.error = ValorAString(error);
    return symbol;
  }
  if (const Value bits = HashGet(description, "bits"); !bits.IsNil()) {
    symbol.modules.push_back(ModuleRow(bits));
    symbol.quietLeft = Modules(description, "margenIzquierdoModulos");
    symbol.quietRight = Modules(description, "margenDerechoModulos");
    return symbol;
  }
  if (const Array* rows = HashGet(description, "matriz").IfArray()) {
    for (const Value& row : *rows) symbol.modules.push_back(ModuleRow(row));
  }
  const int margin = Modules(description, "margenModulos");
  symbol.quietLeft = symbol.quietRight = symbol.quietTop = symbol.quietBottom = margin;
  return symbol;
}

}  // namespace corvane
