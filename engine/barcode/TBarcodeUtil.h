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
// "GS1DATAMATRIX") and PDF417 ("PDF417FULL"; the bare name PDF417 stays
// unsupported). The builder never throws; a refusal is a hash with an
// `error` text. Rectangular symbols' rows are wider than their count, and so are
// PDF417's, whose every symbol row is three `matriz` rows (row height 3 modules).
//
// Options beyond the type name come as a third value (BarcodeOptions.h); only
// PDF417FULL reads them (columns 1-30, level 0-8). Every other type ignores the
// third value, as the function library ignores arguments beyond those a
// function takes.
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
  // The same with the options of the request (nil for none).
  [[nodiscard]] Value Crear(const Value& content, const Value& type, const Value& options) const;

  // "EAN13", "EAN8", "CODE128", "EAN128", "DATAMATRIX", "QR", "QRL", "QRM",
  // "QRQ", "QRH", "UPCA", "UPCE", "ITF14", "ITF", "CODE39", "CODE39CHECK",
  // "EAN13ADDON", "EAN8ADDON", "DATAMATRIXSQUARE", "DATAMATRIXRECT",
  // "GS1DATAMATRIX", "PDF417FULL", or "" for a name that is not supported. Only ASCII letters and digits of the name
  // count, regardless of case ("ean-13", "GS1 128", "QR-Code").
  [[nodiscard]] std::string NormalizarTipo(const Value& type) const;

 private:
  [[nodiscard]] Value CrearEAN13(std::string_view content) const;
  [[nodiscard]] int DigitoControlEAN13(std::string_view digits) const;
  [[nodiscard]] Value CrearEAN8(std::string_view content) const;
  [[nodiscard]] int DigitoControlEAN8(std::string_view digits) const;
  [[nodiscard]] Value CrearCode128(std::string_view content, bool gs1) const;
  [[nodiscard]] Value CrearPdf417(std::string_view content, const Value& options) const;
  [[nodiscard]] std::string Code128Bits(std::string_view content, bool gs1) const;
  [[nodiscard]] std::string Ean13Bits(std::string_view digits13) const;
  [[nodiscard]] std::string Ean8Bits(std::string_view digits8) const;
  [[nodiscard]] Value Error(std::string_view message) const;
  [[nodiscard]] std::string ValorAString(const Value& value) const;
  [[nodiscard]] bool EsDigitos(std::string_view text) const;
  [[nodiscard]] std::string SoloLetrasNumerosAscii(std::string_view text) const;
};

}  // namespace corvane
