// The texts with which the barcode builder refuses a request (the `error` of its description hash). They are
// fixed: hosts and the tool's hints recognise a refusal by its text, so every reader takes them from here.
#pragma once

#include <string_view>

namespace corvane::barcode_refusals {

inline constexpr std::string_view kUnsupportedType = "Tipo de codigo de barras no soportado.";
inline constexpr std::string_view kEmptyContent = "Contenido de codigo de barras vacio.";
inline constexpr std::string_view kEan13Length = "EAN-13 debe contener 12 o 13 digitos.";
inline constexpr std::string_view kEan13CheckDigit = "Digito de control EAN-13 no valido.";
inline constexpr std::string_view kEan8Length = "EAN-8 debe contener 7 u 8 digitos.";
inline constexpr std::string_view kEan8CheckDigit = "Digito de control EAN-8 no valido.";
inline constexpr std::string_view kEan128Content = "EAN128 admite ASCII imprimible y separadores GS.";
inline constexpr std::string_view kCode128Content = "CODE128 admite caracteres ASCII imprimibles.";
inline constexpr std::string_view kDataMatrixTooLong = "Contenido Data Matrix demasiado largo.";
inline constexpr std::string_view kQrTooLong = "QR admite hasta 271 bytes en esta version.";
inline constexpr std::string_view kDataMatrixRectangleTooLong = "Contenido Data Matrix rectangular demasiado largo.";
inline constexpr std::string_view kGs1DataMatrixContent = "GS1 DataMatrix admite ASCII imprimible y separadores GS.";
inline constexpr std::string_view kQrTooLongForLevel = "Contenido QR demasiado largo para su nivel de correccion.";
inline constexpr std::string_view kPdf417TooLong = "Contenido PDF417 demasiado largo.";
inline constexpr std::string_view kPdf417TooLongForColumns =
    "Contenido PDF417 demasiado largo para ese numero de columnas.";
inline constexpr std::string_view kPdf417Options = "PDF417 admite las opciones columns (1 a 30) y level (0 a 8).";
// The library's refusal of a Barcode call without its arguments.
inline constexpr std::string_view kBarcodeCall = "Funcion Barcode no valida";

}  // namespace corvane::barcode_refusals
