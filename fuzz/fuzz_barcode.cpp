// A barcode request with a fuzzed symbology name and content: whatever the builder answers must be a
// well-formed description hash that layout code can draw without further checks.
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "barcode/BarcodeTypes.h"
#include "barcode/TBarcodeUtil.h"

namespace {

using corvane::Value;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Exactly these keys, in this order.
void RequireKeys(const corvane::Hash& hash, std::initializer_list<std::string_view> keys) {
  Require(hash.size() == keys.size());
  auto entry = hash.begin();
  for (std::string_view key : keys) Require((entry++)->first == key);
}

bool IsModuleRow(const std::string& row) { return row.find_first_not_of("01") == std::string::npos; }

void CheckLinear(const corvane::Hash& hash) {
  if (hash.Has("barraPortadoraModulos")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos", "margenDerechoModulos",
                       "barraPortadoraModulos", "mostrarTexto"});
    Require(hash.Find("barraPortadoraModulos")->IsNumber());
  } else {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos", "margenDerechoModulos",
                       "mostrarTexto"});
  }
  const Value* bits = hash.Find("bits");
  Require(bits->IsText());
  const std::string& modules = bits->Text();
  // A linear symbol starts and ends with a bar, so the quiet zones are the only light edges.
  Require(!modules.empty() && IsModuleRow(modules) && modules.front() == '1' && modules.back() == '1');
  Require(hash.Find("margenIzquierdoModulos")->IsNumber() && hash.Find("margenDerechoModulos")->IsNumber());
}

void CheckMatrix(const corvane::Hash& hash, corvane::barcode::SymbolShape shape) {
  using corvane::barcode::SymbolShape;
  RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "matriz", "margenModulos", "mostrarTexto"});
  const Value* matriz = hash.Find("matriz");
  Require(matriz->IsArray());
  const corvane::Array& rows = *matriz->ArrayRef();
  Require(!rows.empty());
  const std::size_t width = rows.front().IsText() ? rows.front().Text().size() : 0;
  Require(width > 0);
  if (shape == SymbolShape::Square) Require(width == rows.size());
  if (shape == SymbolShape::Rectangle) Require(width > rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Value& row = rows[i];
    Require(row.IsText() && row.Text().size() == width && IsModuleRow(row.Text()));
    // A stacked symbol row is three equal module rows.
    if (shape == SymbolShape::Stacked) Require(row.Text() == rows[i - i % 3].Text());
  }
  if (shape == SymbolShape::Stacked) Require(rows.size() % 3 == 0);
  Require(hash.Find("margenModulos")->IsNumber());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::vector<std::string> fields = fuzz::Fields(data, size, 3);
  // The type as written, then the content; a third field, when present, makes the content a value of
  // another kind, read through its text form as the builder does.
  const Value type(fields[0]);
  const Value content =
      fields.size() > 2 ? fuzz::ValueFromField(fields[2]) : Value(fields.size() > 1 ? fields[1] : std::string());
  const Value result = TBarcodeUtil().Crear(content, type);
  Require(result.IsHash());
  const Hash& hash = *result.HashRef();
  Require(hash.Find("tipo") != nullptr && hash.Find("tipo")->IsText() && hash.Find("tipo")->Text() == "barcode");
  if (hash.Has("error")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "error"});
    return 0;
  }
  // Every symbol is of a listed type, drawn in the shape the list gives it.
  const barcode::BarcodeType* listed = barcode::FindBarcodeType(hash.Find("barcodeTipo")->Text());
  Require(listed != nullptr);
  if (listed->shape == barcode::SymbolShape::Linear) {
    CheckLinear(hash);
  } else {
    CheckMatrix(hash, listed->shape);
  }
  return 0;
}
