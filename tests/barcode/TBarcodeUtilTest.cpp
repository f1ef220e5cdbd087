// The barcode builder's requests: type names, description hashes (keys in
// order), every refusal, and the linear symbols read back by a decoder.
#include "barcode/BarcodeTypes.h"
#include "barcode/TBarcodeUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "barcode/LinearRender.h"

namespace corvane {
namespace {

std::vector<std::string> Keys(const Value& hash) {
  std::vector<std::string> keys;
  if (const Hash* h = hash.IfHash()) {
    for (const auto& [key, value] : *h) keys.push_back(key);
  }
  return keys;
}

std::string TextAt(const Value& hash, std::string_view key) {
  const Value* entry = hash.IfHash() ? hash.IfHash()->Find(key) : nullptr;
  return entry && entry->IsText() ? entry->Text() : std::string("<missing or not a text>");
}

const Value& At(const Value& hash, std::string_view key) {
  static const Value missing;
  const Value* entry = hash.IfHash() ? hash.IfHash()->Find(key) : nullptr;
  return entry ? *entry : missing;
}

const std::vector<std::string> kLinearKeys = {
    "tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos", "margenDerechoModulos", "mostrarTexto"};
const std::vector<std::string> kMatrixKeys = {"tipo",   "barcodeTipo",   "texto",
                                              "matriz", "margenModulos", "mostrarTexto"};
const std::vector<std::string> kErrorKeys = {"tipo", "barcodeTipo", "texto", "error"};

TEST(TBarcodeUtil, NormalizarTipo) {
  struct Case {
    Value name;
    std::string canonical;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<Case> cases = {
      {"EAN13", "EAN13"},        {"EAN-13", "EAN13"},          {"ean 13", "EAN13"},
      {"Ean_13", "EAN13"},       {"ean8", "EAN8"},             {"EAN-8", "EAN8"},
      {"Code128", "CODE128"},    {"code-128", "CODE128"},      {"EAN128", "EAN128"},
      {"EAN-128", "EAN128"},     {"GS1-128", "EAN128"},        {"gs1 128", "EAN128"},
      {"Data Matrix", "DATAMATRIX"}, {"data-matrix", "DATAMATRIX"}, {"Datamatrix", "DATAMATRIX"},
      {"QR", "QR"},              {"qr-code", "QR"},            {"QRCode", "QR"},
      {" QR\t", "QR"},           {"\xc3\x89" "AN13", ""},
      {"PDF417", ""},            {"", ""},                     {Value(), ""},
      {true, ""},                {Value(13), ""},              {"EAN 13 X", ""},
      {"EAN", ""},               {"Q R", "QR"},
      {"QRM", "QRM"},            {"qr-l", "QRL"},              {"QR Q", "QRQ"},
      {"qrh", "QRH"},            {"QR-Code-M", ""},            {"QRX", ""},
      {"UPC-A", "UPCA"},         {"upc e", "UPCE"},            {"ITF-14", "ITF14"},
      {"ITF", "ITF"},            {"Interleaved 2 of 5", "ITF"}, {"Code 39", "CODE39"},
      {"code39 check", "CODE39CHECK"}, {"EAN-13 add-on", "EAN13ADDON"}, {"EAN8 Addon", "EAN8ADDON"},
      {"Data Matrix square", "DATAMATRIXSQUARE"}, {"DataMatrix-Rect", "DATAMATRIXRECT"},
      {"GS1 DataMatrix", "GS1DATAMATRIX"},
      {"PDF417 full", "PDF417FULL"}, {"pdf-417-full", "PDF417FULL"}, {"PDF-417", ""},  {"pdf 417", ""},
  };
  // clang-format on
  const TBarcodeUtil builder;
  for (const Case& c : cases) {
    SCOPED_TRACE(DisplayText(c.name));
    EXPECT_EQ(builder.NormalizarTipo(c.name), c.canonical);
  }
}

// The type tables are one list: every accepted name leads to a listed type, every listed type is its own
// name, and each type builds a symbol of the shape the table gives it.
TEST(TBarcodeUtil, TypeTablesAgreeWithTheBuilder) {
  // Contents the digit and GS1 symbologies take; the others take any text.
  const std::map<std::string, std::string> kSampleContent = {{"EAN13", "400638133393"},
                                                             {"EAN8", "9638507"},
                                                             {"EAN13ADDON", "590123412345+86104"},
                                                             {"EAN8ADDON", "5901234+12"},
                                                             {"UPCA", "03600029145"},
                                                             {"UPCE", "0123456"},
                                                             {"ITF14", "1234567890123"},
                                                             {"ITF", "123456"},
                                                             {"EAN128", "(01)09501101530003"},
                                                             {"GS1DATAMATRIX", "(01)09501101530003"}};
  const TBarcodeUtil builder;
  for (const barcode::BarcodeTypeName& name : barcode::kBarcodeTypeNames) {
    EXPECT_NE(barcode::FindBarcodeType(name.canonical), nullptr) << name.filtered;
  }
  for (const barcode::BarcodeType& type : barcode::kBarcodeTypes) {
    SCOPED_TRACE(std::string(type.canonical));
    EXPECT_EQ(builder.NormalizarTipo(Value(std::string(type.canonical))), type.canonical);
    const auto sample = kSampleContent.find(std::string(type.canonical));
    const std::string content = sample == kSampleContent.end() ? "ABC-123" : sample->second;
    const Value hash = builder.Crear(Value(content), Value(std::string(type.canonical)));
    ASSERT_FALSE(hash.HashRef()->Has("error")) << TextAt(hash, "error");
    EXPECT_EQ(hash.HashRef()->Has("bits"), type.shape == barcode::SymbolShape::Linear);
  }
}

TEST(TBarcodeUtil, Ean13Hash) {
  const Value hash = TBarcodeUtil::New()->Crear("123456789012", "EAN13");
  EXPECT_EQ(Keys(hash), kLinearKeys);
  EXPECT_EQ(TextAt(hash, "tipo"), "barcode");
  EXPECT_EQ(TextAt(hash, "barcodeTipo"), "EAN13");
  EXPECT_EQ(TextAt(hash, "texto"), "1234567890128");
  EXPECT_EQ(TextAt(hash, "bits"),
            "10100100110111101001110101100010000101001000101010100100011101001110010110011011011"
            "001001000101");
  EXPECT_EQ(ValorAString(At(hash, "margenIzquierdoModulos")), "11");
  EXPECT_EQ(ValorAString(At(hash, "margenDerechoModulos")), "7");
  EXPECT_TRUE(At(hash, "mostrarTexto").IsLogical() && At(hash, "mostrarTexto").Logical());

  // The number 123456789012 is read through its text form.
  const Value fromNumber = TBarcodeUtil().Crear(Value::Integer(123456789012.0), "EAN13");
  EXPECT_EQ(TextAt(fromNumber, "texto"), "1234567890128");
  EXPECT_EQ(TextAt(fromNumber, "bits"), TextAt(hash, "bits"));
}

TEST(TBarcodeUtil, LinearHashes) {
  struct Case {
    Value content;
    std::string type;
    std::string barcodeTipo;
    std::string texto;
    std::size_t modules;
    int left;
    int right;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<Case> cases = {
      {"1234567890128", "EAN-13", "EAN13", "1234567890128", 95, 11, 7},
      {"1234567", "EAN8", "EAN8", "12345670", 67, 7, 7},
      {Value::Integer(1234567), "ean-8", "EAN8", "12345670", 67, 7, 7},
      {"96385074", "EAN8", "EAN8", "96385074", 67, 7, 7},
      {"Code 128", "CODE128", "CODE128", "Code 128", 123, 10, 10},
      {true, "CODE128", "CODE128", "1", 46, 10, 10},
      {"0109501101530003", "EAN-128", "EAN128", "0109501101530003", 134, 10, 10},
      {"01095011015300\x1d" "10AB", "GS1-128", "EAN128", "01095011015300\x1d" "10AB", 178, 10, 10},
      {"03600029145", "UPC-A", "UPCA", "036000291452", 95, 9, 9},
      {"03600029145+12", "UPCA", "UPCA", "036000291452+12", 95 + 9 + 20, 9, 5},
      {"0123456", "UPC-E", "UPCE", "01234565", 51, 9, 7},
      {"590123412345+86104", "EAN-13 add-on", "EAN13ADDON", "5901234123457+86104", 95 + 7 + 47, 11, 5},
      {"5901234+12", "EAN8ADDON", "EAN8ADDON", "59012344+12", 67 + 7 + 20, 7, 5},
      {"CODE 39", "Code 39", "CODE39", "CODE 39", 9 * 16 - 1, 10, 10},
      {"CODE 39", "Code 39 check", "CODE39CHECK", "CODE 39R", 10 * 16 - 1, 10, 10},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    const Value hash = TBarcodeUtil().Crear(c.content, c.type);
    EXPECT_EQ(Keys(hash), kLinearKeys);
    EXPECT_EQ(TextAt(hash, "barcodeTipo"), c.barcodeTipo);
    EXPECT_EQ(TextAt(hash, "texto"), c.texto);
    EXPECT_EQ(TextAt(hash, "bits").size(), c.modules);
    EXPECT_EQ(At(hash, "margenIzquierdoModulos").Number(), c.left);
    EXPECT_EQ(At(hash, "margenDerechoModulos").Number(), c.right);
  }

  // Interleaved 2 of 5 adds the thickness of its bearer bars before mostrarTexto.
  for (const auto& [content, type, texto] :
       {std::tuple{"1234567890123", "ITF-14", "12345678901231"}, std::tuple{"12345", "Interleaved 2 of 5", "012345"}}) {
    SCOPED_TRACE(type);
    const Value hash = TBarcodeUtil().Crear(content, type);
    EXPECT_EQ(Keys(hash), (std::vector<std::string>{"tipo", "barcodeTipo", "texto", "bits", "margenIzquierdoModulos",
                                                    "margenDerechoModulos", "barraPortadoraModulos", "mostrarTexto"}));
    EXPECT_EQ(TextAt(hash, "texto"), texto);
    EXPECT_EQ(At(hash, "barraPortadoraModulos").Number(), 5);
    EXPECT_EQ(At(hash, "margenIzquierdoModulos").Number(), 10);
  }
}

TEST(TBarcodeUtil, MatrixHashes) {
  const Value dataMatrix = TBarcodeUtil().Crear("07 22125", "Datamatrix");
  EXPECT_EQ(Keys(dataMatrix), kMatrixKeys);
  EXPECT_EQ(TextAt(dataMatrix, "tipo"), "barcode");
  EXPECT_EQ(TextAt(dataMatrix, "barcodeTipo"), "DATAMATRIX");
  EXPECT_EQ(TextAt(dataMatrix, "texto"), "07 22125");
  ASSERT_TRUE(At(dataMatrix, "matriz").IsArray());
  const Array& rows = *At(dataMatrix, "matriz").IfArray();
  ASSERT_EQ(rows.size(), 12u);
  for (const Value& row : rows) EXPECT_EQ(row.Text().size(), 12u);
  EXPECT_EQ(rows.back().Text(), "111111111111");
  EXPECT_EQ(At(dataMatrix, "margenModulos").Number(), 1);
  EXPECT_TRUE(At(dataMatrix, "mostrarTexto").Logical());

  const Value qr = TBarcodeUtil().Crear("HELLO WORLD", "QR-Code");
  EXPECT_EQ(Keys(qr), kMatrixKeys);
  EXPECT_EQ(TextAt(qr, "barcodeTipo"), "QR");
  EXPECT_EQ(TextAt(qr, "texto"), "HELLO WORLD");
  ASSERT_TRUE(At(qr, "matriz").IsArray());
  EXPECT_EQ(At(qr, "matriz").IfArray()->size(), 21u);
  EXPECT_EQ(At(qr, "margenModulos").Number(), 4);

  // Data Matrix beyond 44 x 44, rectangular, and GS1.
  const Value large = TBarcodeUtil().Crear(std::string(300, 'a'), "Data Matrix square");
  EXPECT_EQ(Keys(large), kMatrixKeys);
  EXPECT_EQ(TextAt(large, "barcodeTipo"), "DATAMATRIXSQUARE");
  EXPECT_EQ(At(large, "matriz").IfArray()->size(), 52u);
  EXPECT_EQ(At(large, "margenModulos").Number(), 1);
  const Value rect = TBarcodeUtil().Crear("07 22125", "DataMatrixRect");
  EXPECT_EQ(TextAt(rect, "barcodeTipo"), "DATAMATRIXRECT");
  ASSERT_TRUE(At(rect, "matriz").IsArray());
  EXPECT_EQ(At(rect, "matriz").IfArray()->size(), 8u);
  EXPECT_EQ(At(rect, "matriz").IfArray()->front().Text().size(), 18u);
  EXPECT_EQ(TextAt(TBarcodeUtil().Crear("0109501101530003", "GS1-DataMatrix"), "barcodeTipo"), "GS1DATAMATRIX");

  // Full QR at level M: the same content needs the same 21 rows, with its own type name.
  const Value qrm = TBarcodeUtil().Crear("HELLO WORLD", "qr-m");
  EXPECT_EQ(Keys(qrm), kMatrixKeys);
  EXPECT_EQ(TextAt(qrm, "barcodeTipo"), "QRM");
  EXPECT_EQ(TextAt(qrm, "texto"), "HELLO WORLD");
  ASSERT_TRUE(At(qrm, "matriz").IsArray());
  EXPECT_EQ(At(qrm, "matriz").IfArray()->size(), 21u);
  EXPECT_EQ(At(qrm, "margenModulos").Number(), 4);

  // Size limits: QR holds 271 bytes; the 44 x 44 Data Matrix 144 codewords
  // (one per letter in ASCII encodation).
  EXPECT_EQ(TextAt(TBarcodeUtil().Crear(std::string(271, 'a'), "QR"), "barcodeTipo"), "QR");
  EXPECT_EQ(TextAt(TBarcodeUtil().Crear(std::string(144, 'a'), "DATAMATRIX"), "barcodeTipo"), "DATAMATRIX");

  // PDF417: three matriz rows per symbol row, rows 17 x (columns + 4) + 1 modules wide, quiet zone 2.
  const Value pdf = TBarcodeUtil().Crear("Corvane", "PDF417 full");
  EXPECT_EQ(Keys(pdf), kMatrixKeys);
  EXPECT_EQ(TextAt(pdf, "barcodeTipo"), "PDF417FULL");
  EXPECT_EQ(TextAt(pdf, "texto"), "Corvane");
  ASSERT_TRUE(At(pdf, "matriz").IsArray());
  EXPECT_EQ(At(pdf, "matriz").IfArray()->size() % 3, 0u);
  EXPECT_EQ((At(pdf, "matriz").IfArray()->front().Text().size() - 1) % 17, 0u);
  EXPECT_EQ(At(pdf, "margenModulos").Number(), 2);
}

TEST(TBarcodeUtil, Refusals) {
  struct Case {
    Value content;
    Value type;
    std::string error;
  };
  const std::string kTipo = "Tipo de codigo de barras no soportado.";
  const std::string kVacio = "Contenido de codigo de barras vacio.";
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<Case> cases = {
      {"123", "PDF417", kTipo},
      {"123", "", kTipo},
      {"123", Value(), kTipo},
      {"", "", kTipo},
      // EAN lengths are checked before the empty-content test.
      {"", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {false, "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"12345678901", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"12345678901234", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"123456-789012", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {" 123456789012", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"12345678901A", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"1234567890120", "EAN13", "Digito de control EAN-13 no valido."},
      {"1234567890129", "EAN13", "Digito de control EAN-13 no valido."},
      {"", "EAN8", "EAN-8 debe contener 7 u 8 digitos."},
      {"123456", "EAN8", "EAN-8 debe contener 7 u 8 digitos."},
      {"123456789", "EAN8", "EAN-8 debe contener 7 u 8 digitos."},
      {"1234 567", "EAN8", "EAN-8 debe contener 7 u 8 digitos."},
      {"12345671", "EAN8", "Digito de control EAN-8 no valido."},
      {"", "CODE128", kVacio},
      {false, "CODE128", kVacio},
      {Value(), "EAN128", kVacio},
      {false, "DATAMATRIX", kVacio},
      {"", "QR", kVacio},
      {"A\x1d" "B", "CODE128", "CODE128 admite caracteres ASCII imprimibles."},
      {"A\x7f", "CODE128", "CODE128 admite caracteres ASCII imprimibles."},
      {std::string("A\0B", 3), "CODE128", "CODE128 admite caracteres ASCII imprimibles."},
      {"Caf\xc3\xa9", "CODE128", "CODE128 admite caracteres ASCII imprimibles."},
      {"01\x7f", "EAN128", "EAN128 admite ASCII imprimible y separadores GS."},
      {"01\t", "GS1-128", "EAN128 admite ASCII imprimible y separadores GS."},
      {std::string(145, 'a'), "DATAMATRIX", "Contenido Data Matrix demasiado largo."},
      {std::string(272, 'a'), "QR", "QR admite hasta 271 bytes en esta version."},
      {"", "QRM", kVacio},
      {"", "UPCA", kVacio},
      {"", "GS1DATAMATRIX", kVacio},
      {std::string(145, 'a'), "DATAMATRIX", "Contenido Data Matrix demasiado largo."},
      {std::string(3200, 'a'), "DATAMATRIXSQUARE", "Contenido Data Matrix demasiado largo."},
      {std::string(100, '\x01'), "DATAMATRIXRECT", "Contenido Data Matrix rectangular demasiado largo."},
      {"01\t", "GS1DATAMATRIX", "GS1 DataMatrix admite ASCII imprimible y separadores GS."},
      {"", "CODE39", kVacio},
      // The EAN types keep refusing anything but their digits; add-ons have their own types.
      {"5901234123457+12", "EAN13", "EAN-13 debe contener 12 o 13 digitos."},
      {"5901234123457", "EAN13ADDON", "El complemento debe contener 2 o 5 digitos."},
      {"0123456789", "UPCA", "UPC-A debe contener 11 o 12 digitos."},
      {"0120034", "UPCE", "UPC-E no valido: esos digitos no son la forma abreviada de un UPC-A."},
      {"12345678901232", "ITF14", "Digito de control ITF-14 no valido."},
      {"12 34", "ITF", "ITF admite solo digitos."},
      {"code 39", "CODE39", "CODE39 admite digitos, letras mayusculas, espacio y - . $ / + %."},
      {std::string(2954, 'a'), "QRL", "Contenido QR demasiado largo para su nivel de correccion."},
      {std::string(1274, 'a'), "QRH", "Contenido QR demasiado largo para su nivel de correccion."},
      {"", "PDF417FULL", kVacio},
      {std::string(2529, '1'), "PDF417FULL", "Contenido PDF417 demasiado largo."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "content \"" << ValorAString(c.content).substr(0, 20) << "\" type \""
                                    << ValorAString(c.type) << '"');
    const Value hash = TBarcodeUtil().Crear(c.content, c.type);
    EXPECT_EQ(Keys(hash), kErrorKeys);
    EXPECT_EQ(TextAt(hash, "tipo"), "barcode");
    EXPECT_EQ(TextAt(hash, "barcodeTipo"), "");
    EXPECT_EQ(TextAt(hash, "texto"), "");
    EXPECT_EQ(TextAt(hash, "error"), c.error);
  }
}

// The hash's own bits and margins, drawn and decoded, give back its texto.
TEST(TBarcodeUtil, LinearHashesDecode) {
  struct Case {
    std::string content;
    std::string type;
    ZXing::BarcodeFormat format;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<Case> cases = {
      {"123456789012", "EAN13", ZXing::BarcodeFormat::EAN13},
      {"1234567", "EAN8", ZXing::BarcodeFormat::EAN8},
      {"AB12345", "CODE128", ZXing::BarcodeFormat::Code128},
      {"0109501101530003\x1d" "10LOT7", "EAN128", ZXing::BarcodeFormat::Code128},
      {"03600029145", "UPCA", ZXing::BarcodeFormat::UPCA},
      {"0123456", "UPCE", ZXing::BarcodeFormat::UPCE},
      {"1234567890123", "ITF14", ZXing::BarcodeFormat::ITF},
      {"ABC-123", "CODE39CHECK", ZXing::BarcodeFormat::Code39},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const Value hash = TBarcodeUtil().Crear(c.content, c.type);
    const int quiet = static_cast<int>(At(hash, "margenIzquierdoModulos").Number());
    const test::LinearDecode decoded = test::RenderAndDecodeLinear(TextAt(hash, "bits"), c.format, quiet);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.content, TextAt(hash, "texto"));
  }
}

}  // namespace
}  // namespace corvane
