// The third argument of Barcode: how options are read, the PDF417 options through the builder, the
// formula function and the typed API, and every other type ignoring them.
#include "barcode/BarcodeOptions.h"
#include "barcode/TBarcodeUtil.h"
#include "barcode/pdf417/Pdf417.h"
#include "support/value_assertions.h"

#include <gtest/gtest.h>
#include <corvane/corvane.hpp>

#include <string>
#include <vector>

namespace corvane {
namespace {

using corvane::testing::SameValue;

std::string Error(const Value& hash) {
  const Value* error = hash.IfHash() ? hash.IfHash()->Find("error") : nullptr;
  return error ? error->Text() : std::string();
}

std::size_t Width(const Value& hash) {
  const Value* rows = hash.IfHash() ? hash.IfHash()->Find("matriz") : nullptr;
  return rows && rows->IfArray() && !rows->IfArray()->empty() ? rows->IfArray()->front().Text().size() : 0;
}

std::size_t Height(const Value& hash) {
  const Value* rows = hash.IfHash() ? hash.IfHash()->Find("matriz") : nullptr;
  return rows && rows->IfArray() ? rows->IfArray()->size() : 0;
}

Value HashOf(std::vector<std::pair<std::string, Value>> entries) {
  Value hash = Value::NewHash();
  for (auto& [key, value] : entries) hash.HashRef()->Set(key, value);
  return hash;
}

TEST(BarcodeOptions, Reading) {
  BarcodeOptions options;
  ASSERT_TRUE(ReadBarcodeOptions(Value("columns=6; Level=4,x=-1"), options));
  const std::vector<std::pair<std::string, long long>> expected = {{"COLUMNS", 6}, {"LEVEL", 4}, {"X", -1}};
  EXPECT_EQ(options.entries, expected);
  EXPECT_TRUE(ReadBarcodeOptions(Value(), options) && options.entries.empty());
  EXPECT_TRUE(ReadBarcodeOptions(Value(" , "), options) && options.entries.empty());
  ASSERT_TRUE(ReadBarcodeOptions(HashOf({{"columns", Value(3)}, {"nivel", Value("2")}}), options));
  EXPECT_EQ(options.entries.size(), 2u);
  for (const char* bad : {"columns", "columns=", "=4", "columns=4.5", "columns=x", "columns=1234567890"})
    EXPECT_FALSE(ReadBarcodeOptions(Value(bad), options)) << bad;
  EXPECT_FALSE(ReadBarcodeOptions(Value(5), options));
}

TEST(BarcodeOptions, Pdf417) {
  const TBarcodeUtil builder;
  const std::string content = "Factura 2026/0042";
  // Six columns: 17 x 10 + 1 modules.
  EXPECT_EQ(Width(builder.Crear(content, "PDF417FULL", "columns=6")), 171u);
  EXPECT_EQ(Width(builder.Crear(content, "PDF417FULL", "columnas=12 nivel=8")), 273u);
  // The level is written in the row indicators: the same content at levels 2 and 5 differs.
  const Value level2 = builder.Crear(content, "PDF417FULL", "columns=3 level=2");
  const Value level5 = builder.Crear(content, "PDF417FULL", HashOf({{"COLUMNS", Value(3)}, {"level", Value(5)}}));
  EXPECT_LT(Height(level2), Height(level5));
  const std::string refusal = "PDF417 admite las opciones columns (1 a 30) y level (0 a 8).";
  for (const char* bad : {"columns=0", "columns=31", "level=9", "level=-1", "rows=5", "columns"})
    EXPECT_EQ(Error(builder.Crear(content, "PDF417FULL", bad)), refusal) << bad;
  EXPECT_EQ(Error(builder.Crear(content, "PDF417FULL", Value(7))), refusal);
  EXPECT_EQ(Error(builder.Crear(std::string(300, 'A'), "PDF417FULL", "columns=1")),
            "Contenido PDF417 demasiado largo para ese numero de columnas.");
  // Without options, the same as an absent third argument.
  EXPECT_TRUE(SameValue(builder.Crear(content, "PDF417FULL"), builder.Crear(content, "PDF417FULL", Value())));
  EXPECT_TRUE(SameValue(builder.Crear(content, "PDF417FULL"), builder.Crear(content, "PDF417FULL", "")));
}

// Every type that takes no options answers exactly its two-argument answer, refusals included.
TEST(BarcodeOptions, OtherTypesIgnoreThem) {
  const TBarcodeUtil builder;
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> requests = {
      {"123456789012", "EAN13"},  {"1234567890129", "EAN13"}, {"1234567", "EAN8"},   {"Code 128", "CODE128"},
      {"0109501101530003", "EAN128"}, {"07 22125", "DATAMATRIX"}, {"HELLO", "QR"},    {"", "QR"},
      {"x", "PDF417"},            {"HELLO", "QRM"},           {"03600029145", "UPCA"}, {"12345", "ITF"},
      {"CODE 39", "CODE39"},      {"abc", "DATAMATRIXRECT"},  {"01095011015300", "GS1DATAMATRIX"},
  };
  // clang-format on
  for (const auto& [content, type] : requests) {
    const Value plain = builder.Crear(content, type);
    for (const Value& options : {Value("columns=6"), Value("nonsense"), Value(3), HashOf({{"level", Value(1)}})})
      EXPECT_TRUE(SameValue(plain, builder.Crear(content, type, options))) << type << " " << DisplayText(options);
  }
}

TEST(BarcodeOptions, ThroughTheFormulaAndTheTypedApi) {
  Engine engine;
  const Result three = engine.evaluate("Barcode(\"Factura 2026/0042\", \"PDF417 full\", \"columns=6 level=3\")");
  ASSERT_TRUE(three.value().IsHash());
  EXPECT_EQ(Width(three.value()), 171u);
  // Two arguments and a third one that a specified type does not read give the same hash.
  EXPECT_TRUE(SameValue(engine.evaluate("Barcode(\"123456789012\", \"EAN13\")").value(),
                        engine.evaluate("Barcode(\"123456789012\", \"EAN13\", \"columns=6\")").value()));
  const Symbol symbol = engine.barcode("Factura 2026/0042", "PDF417FULL", "columns=6 level=3");
  ASSERT_TRUE(symbol.ok()) << symbol.error;
  EXPECT_EQ(symbol.type, "PDF417FULL");
  EXPECT_EQ(symbol.width(), 171u);
  EXPECT_EQ(symbol.height() % pdf417::kRowHeight, 0u);
  EXPECT_EQ(symbol.quietTop, 2);
  EXPECT_FALSE(engine.barcode("x", "PDF417FULL", "level=12").ok());
}

}  // namespace
}  // namespace corvane
