// The barcode builder: request normalisation, validation and the description
// hash. The symbols themselves come from LinearSymbologies, QrCodeMatrix and
// DataMatrixMatrix.
#include "barcode/TBarcodeUtil.h"

#include <optional>
#include <utility>
#include <vector>

#include "barcode/BarcodeOptions.h"
#include "barcode/BarcodeRefusals.h"
#include "barcode/BarcodeTypes.h"
#include "barcode/datamatrix/DataMatrix.h"
#include "barcode/datamatrix/DataMatrixMatrix.h"
#include "barcode/linear/Code39.h"
#include "barcode/linear/EanAddOn.h"
#include "barcode/linear/InterleavedTwoOfFive.h"
#include "barcode/linear/LinearSymbologies.h"
#include "barcode/linear/Upc.h"
#include "barcode/pdf417/Pdf417.h"
#include "barcode/qr/QrCode.h"
#include "barcode/qr/QrCodeMatrix.h"

namespace corvane {

namespace {

using namespace barcode_refusals;

// Quiet zones, in modules: EAN leaves a wider left margin for the leading digit
// printed outside the bars.
constexpr int kEan13MargenIzquierdo = 11;
constexpr int kEan13MargenDerecho = 7;
constexpr int kEan8Margen = 7;
constexpr int kCode128Margen = 10;
constexpr int kDataMatrixMargen = 1;
constexpr int kQrMargen = 4;
constexpr int kPdf417Margen = 2;

// The error-correction level of a full QR Code type ("QRL" .. "QRH"), or nothing for another type.
std::optional<QrLevel> FullQrLevel(std::string_view tipo) {
  if (tipo == "QRL") return QrLevel::L;
  if (tipo == "QRM") return QrLevel::M;
  if (tipo == "QRQ") return QrLevel::Q;
  if (tipo == "QRH") return QrLevel::H;
  return std::nullopt;
}

Value LinearHash(std::string_view tipo, std::string texto, std::string bits, int margenIzquierdo, int margenDerecho) {
  HashPtr hash = Hash::Make();
  hash->Set("tipo", "barcode");
  hash->Set("barcodeTipo", tipo);
  hash->Set("texto", std::move(texto));
  hash->Set("bits", std::move(bits));
  hash->Set("margenIzquierdoModulos", margenIzquierdo);
  hash->Set("margenDerechoModulos", margenDerecho);
  hash->Set("mostrarTexto", true);
  return hash;
}

// A linear symbol of the further symbologies; those with bearer bars say how thick they are.
Value LinearHash(std::string_view tipo, LinearSymbol symbol) {
  HashPtr hash = Hash::Make();
  hash->Set("tipo", "barcode");
  hash->Set("barcodeTipo", tipo);
  hash->Set("texto", std::move(symbol.text));
  hash->Set("bits", std::move(symbol.bits));
  hash->Set("margenIzquierdoModulos", symbol.leftQuiet);
  hash->Set("margenDerechoModulos", symbol.rightQuiet);
  if (symbol.bearerBar > 0) hash->Set("barraPortadoraModulos", symbol.bearerBar);
  hash->Set("mostrarTexto", true);
  return hash;
}

// The symbol of a further linear type, or nothing for any other type.
std::optional<LinearSymbol> FurtherLinear(std::string_view tipo, std::string_view texto) {
  if (tipo == "UPCA") return BuildUpcA(texto);
  if (tipo == "UPCE") return BuildUpcE(texto);
  if (tipo == "ITF14") return BuildItf14(texto);
  if (tipo == "ITF") return BuildItf(texto);
  if (tipo == "CODE39" || tipo == "CODE39CHECK") return BuildCode39(texto, tipo == "CODE39CHECK");
  if (tipo == "EAN13ADDON" || tipo == "EAN8ADDON") return BuildEanWithAddOn(texto, tipo == "EAN13ADDON");
  return std::nullopt;
}

Value MatrixHash(std::string_view tipo, std::string_view texto, std::vector<std::string> rows, int margen) {
  Array matriz;
  matriz.reserve(rows.size());
  for (std::string& row : rows) matriz.emplace_back(std::move(row));

  HashPtr hash = Hash::Make();
  hash->Set("tipo", "barcode");
  hash->Set("barcodeTipo", tipo);
  hash->Set("texto", texto);
  hash->Set("matriz", Value::NewArray(std::move(matriz)));
  hash->Set("margenModulos", margen);
  hash->Set("mostrarTexto", true);
  return hash;
}

}  // namespace

std::shared_ptr<TBarcodeUtil> TBarcodeUtil::New() { return std::make_shared<TBarcodeUtil>(); }

Value TBarcodeUtil::Crear(const Value& content, const Value& type) const { return Crear(content, type, Value()); }

Value TBarcodeUtil::Crear(const Value& content, const Value& type, const Value& options) const {
  const std::string tipo = NormalizarTipo(ValorAString(type));
  if (tipo.empty()) return Error(kUnsupportedType);

  const std::string texto = ValorAString(content);

  // EAN comes before the empty-content test: an empty EAN content is reported
  // with the EAN length message.
  if (tipo == "EAN13") return CrearEAN13(texto);
  if (tipo == "EAN8") return CrearEAN8(texto);

  if (texto.empty()) return Error(kEmptyContent);

  if (tipo == "CODE128" || tipo == "EAN128") return CrearCode128(texto, tipo == "EAN128");
  if (tipo == "PDF417FULL") return CrearPdf417(texto, options);

  if (std::optional<LinearSymbol> symbol = FurtherLinear(tipo, texto)) {
    if (!symbol->error.empty()) return Error(symbol->error);
    return LinearHash(tipo, std::move(*symbol));
  }

  if (tipo == "DATAMATRIX") {
    std::vector<std::string> rows = ORVEXDATAMATRIX(texto);
    if (rows.empty()) return Error(kDataMatrixTooLong);
    return MatrixHash("DATAMATRIX", texto, std::move(rows), kDataMatrixMargen);
  }

  if (tipo == "DATAMATRIXSQUARE" || tipo == "DATAMATRIXRECT") {
    const bool square = tipo == "DATAMATRIXSQUARE";
    std::vector<std::string> rows = BuildDataMatrix(texto, square ? DmShape::Square : DmShape::Rectangle);
    if (rows.empty()) return Error(square ? kDataMatrixTooLong : kDataMatrixRectangleTooLong);
    return MatrixHash(tipo, texto, std::move(rows), kDataMatrixMargen);
  }
  if (tipo == "GS1DATAMATRIX") {
    for (const char c : texto)
      if ((c < 32 || c > 126) && c != 29) return Error(kGs1DataMatrixContent);
    std::vector<std::string> rows = BuildGs1DataMatrix(texto);
    if (rows.empty()) return Error(kDataMatrixTooLong);
    return MatrixHash(tipo, texto, std::move(rows), kDataMatrixMargen);
  }

  if (const std::optional<QrLevel> level = FullQrLevel(tipo)) {
    std::vector<std::string> rows = BuildQrCode(texto, *level);
    if (rows.empty()) return Error(kQrTooLongForLevel);
    return MatrixHash(tipo, texto, std::move(rows), kQrMargen);
  }

  std::vector<std::string> rows = ORVEXQRMATRIX(texto);
  if (rows.empty()) return Error(kQrTooLong);
  return MatrixHash("QR", texto, std::move(rows), kQrMargen);
}

std::string TBarcodeUtil::NormalizarTipo(const Value& type) const {
  const std::string filtered = UpperAscii(SoloLetrasNumerosAscii(ValorAString(type)));
  for (const barcode::BarcodeTypeName& name : barcode::kBarcodeTypeNames) {
    if (filtered == name.filtered) return std::string(name.canonical);
  }
  return {};
}

Value TBarcodeUtil::CrearEAN13(std::string_view content) const {
  std::string digits(content);
  if (content.size() == 12 && EsDigitos(content)) {
    digits += static_cast<char>('0' + DigitoControlEAN13(content));
  } else if (content.size() == 13 && EsDigitos(content)) {
    if (DigitoControlEAN13(content) != content[12] - '0') return Error(kEan13CheckDigit);
  } else {
    return Error(kEan13Length);
  }
  std::string bits = Ean13Bits(digits);
  return LinearHash("EAN13", std::move(digits), std::move(bits), kEan13MargenIzquierdo, kEan13MargenDerecho);
}

int TBarcodeUtil::DigitoControlEAN13(std::string_view digits) const { return Ean13CheckDigit(digits); }

Value TBarcodeUtil::CrearEAN8(std::string_view content) const {
  std::string digits(content);
  if (content.size() == 7 && EsDigitos(content)) {
    digits += static_cast<char>('0' + DigitoControlEAN8(content));
  } else if (content.size() == 8 && EsDigitos(content)) {
    if (DigitoControlEAN8(content) != content[7] - '0') return Error(kEan8CheckDigit);
  } else {
    return Error(kEan8Length);
  }
  std::string bits = Ean8Bits(digits);
  return LinearHash("EAN8", std::move(digits), std::move(bits), kEan8Margen, kEan8Margen);
}

int TBarcodeUtil::DigitoControlEAN8(std::string_view digits) const { return Ean8CheckDigit(digits); }

Value TBarcodeUtil::CrearCode128(std::string_view content, bool gs1) const {
  if (content.empty()) return Error(kEmptyContent);
  std::string bits = Code128Bits(content, gs1);
  if (bits.empty()) return Error(gs1 ? kEan128Content : kCode128Content);
  return LinearHash(gs1 ? "EAN128" : "CODE128", std::string(content), std::move(bits), kCode128Margen, kCode128Margen);
}

// Options: columns (or columnas) 1 to 30, level (or nivel) 0 to 8; anything else is refused.
Value TBarcodeUtil::CrearPdf417(std::string_view content, const Value& options) const {
  BarcodeOptions read;
  if (!ReadBarcodeOptions(options, read)) return Error(kPdf417Options);
  Pdf417Options pdf;
  for (const auto& [name, value] : read.entries) {
    if ((name == "COLUMNS" || name == "COLUMNAS") && value >= 1 && value <= pdf417::kMaxColumns) {
      pdf.columns = static_cast<int>(value);
    } else if ((name == "LEVEL" || name == "NIVEL") && value >= 0 && value <= 8) {
      pdf.level = static_cast<int>(value);
    } else {
      return Error(kPdf417Options);
    }
  }
  Pdf417Symbol symbol = BuildPdf417(content, pdf);
  if (symbol.status == Pdf417Status::TooLong) return Error(kPdf417TooLong);
  if (symbol.status == Pdf417Status::ColumnsTooFew) return Error(kPdf417TooLongForColumns);
  return MatrixHash("PDF417FULL", content, std::move(symbol.rows), kPdf417Margen);
}

std::string TBarcodeUtil::Code128Bits(std::string_view content, bool gs1) const {
  return corvane::Code128Bits(content, gs1);
}

std::string TBarcodeUtil::Ean13Bits(std::string_view digits13) const { return corvane::Ean13Bits(digits13); }

std::string TBarcodeUtil::Ean8Bits(std::string_view digits8) const { return corvane::Ean8Bits(digits8); }

Value TBarcodeUtil::Error(std::string_view message) const {
  HashPtr hash = Hash::Make();
  hash->Set("tipo", "barcode");
  hash->Set("barcodeTipo", "");
  hash->Set("texto", "");
  hash->Set("error", message);
  return hash;
}

std::string TBarcodeUtil::ValorAString(const Value& value) const { return corvane::ValorAString(value); }

bool TBarcodeUtil::EsDigitos(std::string_view text) const {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string TBarcodeUtil::SoloLetrasNumerosAscii(std::string_view text) const {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) kept += c;
  }
  return kept;
}

}  // namespace corvane
