// The symbologies the barcode builder accepts: each canonical type with the shape of its symbol, and
// the names a request may give for it. The builder's name normalisation, the tool's list of supported
// types and the fuzz targets' checks all read these tables.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace corvane::barcode {

// How a symbol's description is laid out: a row of modules (`bits`) or rows of modules (`matriz`).
enum class SymbolShape {
  Linear,     // one row of modules, starting and ending with a bar
  Square,     // as many rows as modules in a row
  Rectangle,  // rows wider than their count (rectangular Data Matrix)
  Stacked,    // PDF417: every symbol row drawn as three equal `matriz` rows
};

struct BarcodeType {
  std::string_view canonical;
  SymbolShape shape;
};

// Canonical types in the order the tool lists them (families together).
// A table in its standard shape, kept as it is laid out.
// clang-format off
inline constexpr BarcodeType kBarcodeTypes[] = {
    {"EAN13", SymbolShape::Linear},          {"EAN8", SymbolShape::Linear},
    {"EAN13ADDON", SymbolShape::Linear},     {"EAN8ADDON", SymbolShape::Linear},
    {"UPCA", SymbolShape::Linear},           {"UPCE", SymbolShape::Linear},
    {"CODE128", SymbolShape::Linear},        {"EAN128", SymbolShape::Linear},
    {"CODE39", SymbolShape::Linear},         {"CODE39CHECK", SymbolShape::Linear},
    {"ITF14", SymbolShape::Linear},          {"ITF", SymbolShape::Linear},
    {"DATAMATRIX", SymbolShape::Square},     {"DATAMATRIXSQUARE", SymbolShape::Square},
    {"DATAMATRIXRECT", SymbolShape::Rectangle}, {"GS1DATAMATRIX", SymbolShape::Square},
    {"QR", SymbolShape::Square},             {"QRL", SymbolShape::Square},
    {"QRM", SymbolShape::Square},            {"QRQ", SymbolShape::Square},
    {"QRH", SymbolShape::Square},            {"PDF417FULL", SymbolShape::Stacked},
};
// clang-format on

struct BarcodeTypeName {
  std::string_view filtered;  // upper-case ASCII letters and digits of an accepted name
  std::string_view canonical;
};

// Accepted names after filtering; the first match wins. The bare name PDF417 is not among them.
// A table in its standard shape, kept as it is laid out.
// clang-format off
inline constexpr BarcodeTypeName kBarcodeTypeNames[] = {
    {"EAN13", "EAN13"},           {"EAN8", "EAN8"},         {"CODE128", "CODE128"},
    {"EAN128", "EAN128"},         {"GS1128", "EAN128"},     {"DATAMATRIX", "DATAMATRIX"},
    {"QR", "QR"},                 {"QRCODE", "QR"},
    // Full QR Code at a chosen error-correction level.
    {"QRL", "QRL"},               {"QRM", "QRM"},           {"QRQ", "QRQ"},
    {"QRH", "QRH"},
    // Further linear symbologies.
    {"UPCA", "UPCA"},             {"UPCE", "UPCE"},         {"ITF14", "ITF14"},
    {"ITF", "ITF"},               {"INTERLEAVED2OF5", "ITF"}, {"CODE39", "CODE39"},
    {"CODE39CHECK", "CODE39CHECK"}, {"EAN13ADDON", "EAN13ADDON"}, {"EAN8ADDON", "EAN8ADDON"},
    // Data Matrix at every size and encodation.
    {"DATAMATRIXSQUARE", "DATAMATRIXSQUARE"}, {"DATAMATRIXRECT", "DATAMATRIXRECT"},
    {"GS1DATAMATRIX", "GS1DATAMATRIX"},
    {"PDF417FULL", "PDF417FULL"},
};
// clang-format on

// The types with a GS1 form: their content may be GS1 element strings, the GS separator (byte 29) standing
// for FNC1. GS1-128 holds at most 48 data characters (AIs, data and separators) in one symbol; a GS1 Data
// Matrix holds what its largest symbol holds.
struct Gs1Form {
  std::string_view canonical;
  std::size_t maxDataCharacters;  // 0: only the symbol's capacity limits it
};

inline constexpr Gs1Form kGs1Forms[] = {{"EAN128", 48}, {"GS1DATAMATRIX", 0}};

// The GS1 form of a canonical type, or nullptr for a type without one.
constexpr const Gs1Form* FindGs1Form(std::string_view canonical) {
  for (const Gs1Form& form : kGs1Forms) {
    if (form.canonical == canonical) return &form;
  }
  return nullptr;
}

// The entry of a canonical type, or nullptr for a name that is not one.
constexpr const BarcodeType* FindBarcodeType(std::string_view canonical) {
  for (const BarcodeType& type : kBarcodeTypes) {
    if (type.canonical == canonical) return &type;
  }
  return nullptr;
}

}  // namespace corvane::barcode
