// Encoding cost of each symbol (no rendering), beside Debian's libqrencode, libdmtx and libzint encoding
// the same content into the same symbol.
#include <benchmark/benchmark.h>
#include <dmtx.h>
#include <qrencode.h>
#include <zint.h>

#include <cstring>
#include <string>

#include "barcode/DataMatrixMatrix.h"
#include "barcode/LinearSymbologies.h"
#include "barcode/QrCodeMatrix.h"

namespace corvane::bench {
namespace {

// Largest byte contents of QR versions 1, 5 and 10 at level L.
std::string QrContent(int version) {
  const int bytes = version == 1 ? 17 : version == 5 ? 106 : 271;
  std::string content;
  for (int i = 0; i < bytes; ++i) content.push_back(static_cast<char>('A' + i % 26));
  return content;
}

// Contents filling Data Matrix 10 x 10 (3 data codewords), 24 x 24 (36) and 44 x 44 (144): digit pairs.
std::string DataMatrixContent(int size) {
  const int codewords = size == 10 ? 3 : size == 24 ? 36 : 144;
  return std::string(static_cast<std::size_t>(codewords) * 2, '7');
}

int DmtxSizeIdx(int size) { return size == 10 ? DmtxSymbol10x10 : size == 24 ? DmtxSymbol24x24 : DmtxSymbol44x44; }

void BM_Qr_Corvane(benchmark::State& state) {
  const std::string content = QrContent(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ORVEXQRMATRIX(content));
}
BENCHMARK(BM_Qr_Corvane)->Arg(1)->Arg(5)->Arg(10);

void BM_Qr_Libqrencode(benchmark::State& state) {
  const std::string content = QrContent(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QRcode* code = QRcode_encodeData(static_cast<int>(content.size()),
                                     reinterpret_cast<const unsigned char*>(content.data()), 0, QR_ECLEVEL_L);
    benchmark::DoNotOptimize(code);
    QRcode_free(code);
  }
}
BENCHMARK(BM_Qr_Libqrencode)->Arg(1)->Arg(5)->Arg(10);

void BM_Qr_Libzint(benchmark::State& state) {
  const std::string content = QrContent(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = 1;  // level L
    symbol->input_mode = DATA_MODE;
    benchmark::DoNotOptimize(
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()), static_cast<int>(content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Qr_Libzint)->Arg(1)->Arg(5)->Arg(10);

void BM_DataMatrix_Corvane(benchmark::State& state) {
  const std::string content = DataMatrixContent(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ORVEXDATAMATRIX(content));
}
BENCHMARK(BM_DataMatrix_Corvane)->Arg(10)->Arg(24)->Arg(44);

void BM_DataMatrix_Libdmtx(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::string content = DataMatrixContent(size);
  for (auto _ : state) {
    DmtxEncode* encode = dmtxEncodeCreate();
    dmtxEncodeSetProp(encode, DmtxPropScheme, DmtxSchemeAscii);
    dmtxEncodeSetProp(encode, DmtxPropSizeRequest, DmtxSizeIdx(size));
    dmtxEncodeSetProp(encode, DmtxPropModuleSize, 1);
    dmtxEncodeSetProp(encode, DmtxPropMarginSize, 0);
    benchmark::DoNotOptimize(dmtxEncodeDataMatrix(encode, static_cast<int>(content.size()),
                                                  reinterpret_cast<unsigned char*>(content.data())));
    dmtxEncodeDestroy(&encode);
  }
}
BENCHMARK(BM_DataMatrix_Libdmtx)->Arg(10)->Arg(24)->Arg(44);

void BM_DataMatrix_Libzint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string content = DataMatrixContent(size);
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->option_3 = DM_SQUARE;
    symbol->option_2 = size == 10 ? 1 : size == 24 ? 8 : 14;  // symbol size index
    benchmark::DoNotOptimize(
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()), static_cast<int>(content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_DataMatrix_Libzint)->Arg(10)->Arg(24)->Arg(44);

void BM_Ean13_Corvane(benchmark::State& state) {
  for (auto _ : state) {
    std::string digits = "123456789012";
    digits.push_back(static_cast<char>('0' + Ean13CheckDigit(digits)));
    benchmark::DoNotOptimize(Ean13Bits(digits));
  }
}
BENCHMARK(BM_Ean13_Corvane);

void BM_Ean13_Libzint(benchmark::State& state) {
  const char* content = "123456789012";
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_EANX;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content), 12));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Ean13_Libzint);

constexpr const char* kCode128Content = "Corvane-0123456789-abcdefghij-1234567890";  // 40 characters

void BM_Code128_Corvane(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Code128Bits(kCode128Content, false));
}
BENCHMARK(BM_Code128_Corvane);

void BM_Code128_Libzint(benchmark::State& state) {
  const int length = static_cast<int>(std::strlen(kCode128Content));
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(kCode128Content), length));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Code128_Libzint);

}  // namespace
}  // namespace corvane::bench
