// Barcode from the library: a missing argument is a refusal hash, anything else is the builder's answer.
#include <gtest/gtest.h>

#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

TEST(BarcodeFunction, MissingArgumentGivesTheRefusalHash) {
  TFuncFormulas library;
  for (const auto& [content, type] : {std::pair{Value("123"), Value()}, std::pair{Value(), Value("EAN13")}}) {
    const Value result = library.Barcode(content, type);
    ASSERT_TRUE(result.IsHash());
    ASSERT_EQ(result.HashRef()->size(), 2u);
    EXPECT_EQ(result.HashRef()->entries()[0].first, "tipo");
    EXPECT_EQ(HashGet(result, "tipo").Text(), "barcode");
    EXPECT_EQ(HashGet(result, "error").Text(), "Funcion Barcode no valida");
  }
}

TEST(BarcodeFunction, RequestsReachTheBuilder) {
  TFuncFormulas library;
  EXPECT_EQ(HashGet(library.Barcode(Value("123456789012"), Value("EAN13")), "texto").Text(), "1234567890128");
  EXPECT_EQ(HashGet(library.Barcode(Value("0109501101530003"), Value("EAN-128")), "barcodeTipo").Text(), "EAN128");
  EXPECT_EQ(HashGet(library.Barcode(Value("07 22125"), Value("Datamatrix")), "texto").Text(), "07 22125");
}

}  // namespace
}  // namespace corvane
