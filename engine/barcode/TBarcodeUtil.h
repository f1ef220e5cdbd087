// TBarcodeUtil: the barcode builder. Turns a barcode request (a content value
// and a symbology name, exactly as the formula function Barcode receives them)
// into the barcode description hash that report-layout code draws.
//
// Six symbologies: EAN-13, EAN-8, Code 128, GS1-128 (canonical "EAN128"),
// Data Matrix and QR Code, and beside them QR Code at every version and a
// chosen error-correction level ("QRL", "QRM", "QRQ", "QRH"), UPC-A, UPC-E,
// EAN-13 and EAN-8 with add-ons ("EAN13ADDON", "EAN8ADDON"), ITF-14,
// Interleaved 2 of 5 ("ITF"), Code 39 ("CODE39", "CODE39CHECK"), and Data Matrix
// at every size and encodation ("DATAMATRIXSQUARE", "DATAMATRIXRECT",
// "GS1DATAMATRIX"). The builder never throws; a refusal is a hash with an
// `error` text. Rectangular symbols' rows are wider than their count.
//
//   Value hash = TBarcodeUtil::New()->Crear("123456789012", "EAN-13");
//   // tipo "barcode", barcodeTipo "EAN13", texto "1234567890128", bits (95 modules),
//   // margenIzquierdoModulos 11, margenDerechoModulos 7, mostrarTexto true
//
// Description hash keys, in insertion order:
//   linear symbols  tipo, barcodeTipo, texto, bits, margenIzquierdoModulos, margenDerechoModulos, mostrarTexto
//                   (ITF and ITF14 add barraPortadoraModulos, the bearer bar thickness, before mostrarTexto)
//   matrix symbols  tipo, barcodeTipo, texto, matriz, margenModulos, mostrarTexto
//   refusals        tipo, barcodeTipo (""), texto (""), error
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane {

class TBarcodeUtil : public Object {
 public:
  [[nodiscard]] std::string_view ClassName() const override { return "TBARCODEUTIL"; }

  // The builder keeps no state, so one may also be used directly on the stack.
  [[nodiscard]] static std::shared_ptr<TBarcodeUtil> New();

  // The description hash of a request; both arguments may be of any kind and
  // are read through their text form.
  [[nodiscard]] Value Crear(const Value& content, const Value& type) const;

  // "EAN13", "EAN8", "CODE128", "EAN128", "DATAMATRIX", "QR", "QRL", "QRM",
  // "QRQ", "QRH", "UPCA", "UPCE", "ITF14", "ITF", "CODE39", "CODE39CHECK",
  // "EAN13ADDON", "EAN8ADDON", "DATAMATRIXSQUARE", "DATAMATRIXRECT",
  // "GS1DATAMATRIX", or "" for a name that is not supported. Only ASCII letters and digits of the name count,
  // regardless of case ("ean-13", "GS1 128", "QR-Code").
  [[nodiscard]] std::string NormalizarTipo(const Value& type) const;

 private:
  [[nodiscard]] Value CrearEAN13(std::string_view content) const;
  [[nodiscard]] int DigitoControlEAN13(std::string_view digits) const;
  [[nodiscard]] Value CrearEAN8(std::string_view content) const;
  [[nodiscard]] int DigitoControlEAN8(std::string_view digits) const;
  [[nodiscard]] Value CrearCode128(std::string_view content, bool gs1) const;
  [[nodiscard]] std::string Code128Bits(std::string_view content, bool gs1) const;
  [[nodiscard]] std::string Ean13Bits(std::string_view digits13) const;
  [[nodiscard]] std::string Ean8Bits(std::string_view digits8) const;
  [[nodiscard]] Value Error(std::string_view message) const;
  [[nodiscard]] std::string ValorAString(const Value& value) const;
  [[nodiscard]] bool EsDigitos(std::string_view text) const;
  [[nodiscard]] std::string SoloLetrasNumerosAscii(std::string_view text) const;
};

}  // namespace corvane
