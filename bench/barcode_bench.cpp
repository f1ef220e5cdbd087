// Encoding cost of each symbol (no rendering), beside Debian's libqrencode, libdmtx and libzint encoding
// the same content into the same symbol.
#include <benchmark/benchmark.h>
#include <dmtx.h>
#include <qrencode.h>
#include <zint.h>

#include <string>
#include <vector>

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

namespace corvane::bench {
namespace {

// Largest byte contents of QR versions 1, 5 and 10 at level L. Lower-case letters, because upper-case
// ones would let a library that picks modes itself use alphanumeric mode and a smaller version.
std::string QrContent(int version) {
  const int bytes = version == 1 ? 17 : version == 5 ? 106 : 271;
  std::string content;
  for (int i = 0; i < bytes; ++i) content.push_back(static_cast<char>('a' + i % 26));
  return content;
}

// Contents filling Data Matrix 10 x 10 (3 data codewords), 24 x 24 (36) and 44 x 44 (144): digit pairs.
std::string DataMatrixContent(int size) {
  const int codewords = size == 10 ? 3 : size == 24 ? 36 : 144;
  return std::string(static_cast<std::size_t>(codewords) * 2, '7');
}

int QrSize(int version) { return 17 + 4 * version; }

// Each benchmark first checks, untimed, that its encoder built the symbol being compared; a library
// choosing another mode or size would otherwise be timed on a different symbol.
bool SameSymbol(benchmark::State& state, int width, int expected) {
  if (width == expected) return true;
  state.SkipWithError(
      ("built " + std::to_string(width) + " modules wide, expected " + std::to_string(expected)).c_str());
  return false;
}

int ZintWidth(int symbology, const std::string& content, int option1, int option2, int option3, int inputMode) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->option_1 = option1;
  symbol->option_2 = option2;
  symbol->option_3 = option3;
  symbol->input_mode = inputMode;
  const int status =
      ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()), static_cast<int>(content.size()));
  const int width = status < ZINT_ERROR ? symbol->width : -1;
  ZBarcode_Delete(symbol);
  return width;
}

int DmtxSizeIdx(int size) { return size == 10 ? DmtxSymbol10x10 : size == 24 ? DmtxSymbol24x24 : DmtxSymbol44x44; }

void BM_Qr_Corvane(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::string content = QrContent(version);
  if (!SameSymbol(state, static_cast<int>(ORVEXQRMATRIX(content).size()), QrSize(version))) return;
  for (auto _ : state) benchmark::DoNotOptimize(ORVEXQRMATRIX(content));
}
BENCHMARK(BM_Qr_Corvane)->Arg(1)->Arg(5)->Arg(10);

QRcode* EncodeQrencode(const std::string& content) {
  // 8-bit mode, smallest version, level L, case-sensitive.
  return QRcode_encodeData(static_cast<int>(content.size()), reinterpret_cast<const unsigned char*>(content.data()), 0,
                           QR_ECLEVEL_L);
}

void BM_Qr_Libqrencode(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::string content = QrContent(version);
  QRcode* probe = EncodeQrencode(content);
  const int width = probe != nullptr ? probe->width : -1;
  QRcode_free(probe);
  if (!SameSymbol(state, width, QrSize(version))) return;
  for (auto _ : state) {
    QRcode* code = EncodeQrencode(content);
    benchmark::DoNotOptimize(code);
    QRcode_free(code);
  }
}
BENCHMARK(BM_Qr_Libqrencode)->Arg(1)->Arg(5)->Arg(10);

void BM_Qr_Libzint(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::string content = QrContent(version);
  constexpr int kLevelL = 1;
  if (!SameSymbol(state, ZintWidth(BARCODE_QRCODE, content, kLevelL, version, 0, DATA_MODE), QrSize(version))) return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = kLevelL;
    symbol->option_2 = version;
    symbol->input_mode = DATA_MODE;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()),
                                             static_cast<int>(content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Qr_Libzint)->Arg(1)->Arg(5)->Arg(10);

// Full QR Code symbols: a content that every encoder segments the same way (lower-case bytes in one
// byte segment, or digits in one numeric segment) filling the version at the level.
struct FullQrCase {
  int version;
  QrLevel level;
  std::string content;
};

const FullQrCase& FullQr(int index) {
  static const FullQrCase cases[] = {
      {5, QrLevel::M, std::string(84, 'q')},
      {20, QrLevel::Q, std::string(482, 'q')},
      {40, QrLevel::H, std::string(1273, 'q')},
      {40, QrLevel::L, std::string(7089, '7')},
  };
  return cases[index];
}

void BM_QrFull_Corvane(benchmark::State& state) {
  const FullQrCase& c = FullQr(static_cast<int>(state.range(0)));
  state.SetLabel("version " + std::to_string(c.version) + " level " + "LMQH"[static_cast<int>(c.level)]);
  if (!SameSymbol(state, static_cast<int>(BuildQrCode(c.content, c.level).size()), QrSize(c.version))) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildQrCode(c.content, c.level));
}
BENCHMARK(BM_QrFull_Corvane)->DenseRange(0, 3);

QRcode* EncodeQrencodeFull(const FullQrCase& c) {
  const QRecLevel level = static_cast<QRecLevel>(static_cast<int>(c.level));  // same order L, M, Q, H
  // Digits through the library's own segmentation (one numeric segment); bytes forced to 8-bit mode.
  if (c.content[0] == '7') return QRcode_encodeString(c.content.c_str(), 0, level, QR_MODE_8, 1);
  return QRcode_encodeData(static_cast<int>(c.content.size()), reinterpret_cast<const unsigned char*>(c.content.data()),
                           0, level);
}

void BM_QrFull_Libqrencode(benchmark::State& state) {
  const FullQrCase& c = FullQr(static_cast<int>(state.range(0)));
  QRcode* probe = EncodeQrencodeFull(c);
  const int width = probe != nullptr ? probe->width : -1;
  QRcode_free(probe);
  if (!SameSymbol(state, width, QrSize(c.version))) return;
  for (auto _ : state) {
    QRcode* code = EncodeQrencodeFull(c);
    benchmark::DoNotOptimize(code);
    QRcode_free(code);
  }
}
BENCHMARK(BM_QrFull_Libqrencode)->DenseRange(0, 3);

void BM_QrFull_Libzint(benchmark::State& state) {
  const FullQrCase& c = FullQr(static_cast<int>(state.range(0)));
  const int level = static_cast<int>(c.level) + 1;  // the library counts levels 1 (L) to 4 (H)
  if (!SameSymbol(state, ZintWidth(BARCODE_QRCODE, c.content, level, c.version, 0, DATA_MODE), QrSize(c.version)))
    return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = level;
    symbol->option_2 = c.version;
    symbol->input_mode = DATA_MODE;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.content.data()),
                                             static_cast<int>(c.content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_QrFull_Libzint)->DenseRange(0, 3);

void BM_DataMatrix_Corvane(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string content = DataMatrixContent(size);
  if (!SameSymbol(state, static_cast<int>(ORVEXDATAMATRIX(content).size()), size)) return;
  for (auto _ : state) benchmark::DoNotOptimize(ORVEXDATAMATRIX(content));
}
BENCHMARK(BM_DataMatrix_Corvane)->Arg(10)->Arg(24)->Arg(44);

// libdmtx has no matrix-only entry point: dmtxEncodeDataMatrix always paints an image as well. With
// one pixel per module and no margin that image is the module matrix itself, the least it can do.
DmtxEncode* CreateDmtx(int size) {
  DmtxEncode* encode = dmtxEncodeCreate();
  dmtxEncodeSetProp(encode, DmtxPropScheme, DmtxSchemeAscii);
  dmtxEncodeSetProp(encode, DmtxPropSizeRequest, DmtxSizeIdx(size));
  dmtxEncodeSetProp(encode, DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode, DmtxPropMarginSize, 0);
  return encode;
}

void BM_DataMatrix_Libdmtx(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::string content = DataMatrixContent(size);
  DmtxEncode* probe = CreateDmtx(size);
  const bool encoded = dmtxEncodeDataMatrix(probe, static_cast<int>(content.size()),
                                            reinterpret_cast<unsigned char*>(content.data())) == DmtxPass;
  const int width = encoded ? probe->image->width : -1;
  dmtxEncodeDestroy(&probe);
  if (!SameSymbol(state, width, size)) return;
  for (auto _ : state) {
    DmtxEncode* encode = CreateDmtx(size);
    benchmark::DoNotOptimize(dmtxEncodeDataMatrix(encode, static_cast<int>(content.size()),
                                                  reinterpret_cast<unsigned char*>(content.data())));
    dmtxEncodeDestroy(&encode);
  }
}
BENCHMARK(BM_DataMatrix_Libdmtx)->Arg(10)->Arg(24)->Arg(44);

void BM_DataMatrix_Libzint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string content = DataMatrixContent(size);
  const int sizeIndex = size == 10 ? 1 : size == 24 ? 8 : 13;  // the library's indices of 10x10, 24x24, 44x44
  if (!SameSymbol(state, ZintWidth(BARCODE_DATAMATRIX, content, 0, sizeIndex, DM_SQUARE, DATA_MODE), size)) return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->option_3 = DM_SQUARE;
    symbol->option_2 = sizeIndex;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()),
                                             static_cast<int>(content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_DataMatrix_Libzint)->Arg(10)->Arg(24)->Arg(44);

// Both compute the check digit of the same 12 digits and build the 95 modules.
void BM_Ean13_Corvane(benchmark::State& state) {
  for (auto _ : state) {
    std::string digits = "123456789012";
    digits.push_back(static_cast<char>('0' + Ean13CheckDigit(digits)));
    benchmark::DoNotOptimize(Ean13Bits(digits));
  }
}
BENCHMARK(BM_Ean13_Corvane);

void BM_Ean13_Libzint(benchmark::State& state) {
  const std::string content = "123456789012";
  if (!SameSymbol(state, ZintWidth(BARCODE_EANX, content, 0, 0, 0, DATA_MODE), 95)) return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_EANX;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()), 12));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Ean13_Libzint);

// 40 characters; both encoders use code set C for the digit runs, 36 symbol characters, 398 modules.
const std::string kCode128Content = "Corvane-0123456789-abcdefghij-1234567890";
constexpr int kCode128Modules = 398;

void BM_Code128_Corvane(benchmark::State& state) {
  if (!SameSymbol(state, static_cast<int>(Code128Bits(kCode128Content, false).size()), kCode128Modules)) return;
  for (auto _ : state) benchmark::DoNotOptimize(Code128Bits(kCode128Content, false));
}
BENCHMARK(BM_Code128_Corvane);

void BM_Code128_Libzint(benchmark::State& state) {
  if (!SameSymbol(state, ZintWidth(BARCODE_CODE128, kCode128Content, 0, 0, 0, DATA_MODE), kCode128Modules)) return;
  const int length = static_cast<int>(kCode128Content.size());
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    benchmark::DoNotOptimize(
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(kCode128Content.data()), length));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Code128_Libzint);

// Data Matrix at every size: the encodation each row names is the one our choice makes, and libdmtx is
// forced to it and to the same size; libzint (choosing encodation itself, size forced) only where it
// makes the same choice (digits, ASCII; zintSize 0 where it does not).
struct DataMatrixCase {
  const char* name;
  DmShape shape;
  int dmtxScheme;
  int sizeIndex;  // the table index, which is also libdmtx's size number
  std::string content;
  int zintSize;  // libzint's size option, or 0 to leave it out
};

const DataMatrixCase& DataMatrixFull(int index) {
  static const DataMatrixCase cases[] = {
      {"52x52 C40", DmShape::Square, DmtxSchemeC40, 14, std::string(300, 'Q'), 0},
      {"144x144 ASCII digits", DmShape::Square, DmtxSchemeAscii, 23, std::string(3116, '7'), 24},
      {"16x48 ASCII digits", DmShape::Rectangle, DmtxSchemeAscii, 29, std::string(98, '7'), 30},
  };
  return cases[index];
}

void BM_DataMatrixFull_Corvane(benchmark::State& state) {
  const DataMatrixCase& c = DataMatrixFull(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  const dm_full::DmSize& size = dm_full::s_sizes[c.sizeIndex];
  if (!SameSymbol(state, static_cast<int>(BuildDataMatrix(c.content, c.shape).size()), size.rows)) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildDataMatrix(c.content, c.shape));
}
BENCHMARK(BM_DataMatrixFull_Corvane)->DenseRange(0, 2);

// One libdmtx symbol of `content` at a forced scheme and size; its height when `probe` asks (to check that
// it is the symbol compared against), -1 otherwise or when libdmtx refuses.
int LibdmtxSymbolHeight(std::string& content, int scheme, int sizeIndex, bool probe) {
  DmtxEncode* encode = dmtxEncodeCreate();
  dmtxEncodeSetProp(encode, DmtxPropScheme, scheme);
  dmtxEncodeSetProp(encode, DmtxPropSizeRequest, sizeIndex);
  dmtxEncodeSetProp(encode, DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(encode, DmtxPropMarginSize, 0);
  const bool ok = dmtxEncodeDataMatrix(encode, static_cast<int>(content.size()),
                                       reinterpret_cast<unsigned char*>(content.data())) == DmtxPass;
  const int height = ok && probe ? encode->image->height : -1;
  dmtxEncodeDestroy(&encode);
  return height;
}

void BM_DataMatrixFull_Libdmtx(benchmark::State& state) {
  const DataMatrixCase& c = DataMatrixFull(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  std::string content = c.content;
  auto encode = [&](bool probe) { return LibdmtxSymbolHeight(content, c.dmtxScheme, c.sizeIndex, probe); };
  if (!SameSymbol(state, encode(true), dm_full::s_sizes[c.sizeIndex].rows)) return;
  for (auto _ : state) benchmark::DoNotOptimize(encode(false));
}
BENCHMARK(BM_DataMatrixFull_Libdmtx)->DenseRange(0, 2);

void BM_DataMatrixFull_Libzint(benchmark::State& state) {
  const DataMatrixCase& c = DataMatrixFull(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  const int option3 = c.shape == DmShape::Square ? DM_SQUARE : 0;
  if (!SameSymbol(state, ZintWidth(BARCODE_DATAMATRIX, c.content, 0, c.zintSize, option3, DATA_MODE),
                  dm_full::s_sizes[c.sizeIndex].cols))
    return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->option_2 = c.zintSize;
    symbol->option_3 = option3;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.content.data()),
                                             static_cast<int>(c.content.size())));
    ZBarcode_Delete(symbol);
  }
}
// Not for the C40 row: given 300 capital letters, libzint chooses another encodation.
BENCHMARK(BM_DataMatrixFull_Libzint)->Arg(1)->Arg(2);

// Data Matrix with encodation switching inside one content: a shipping record of capital letters,
// digits, small letters, punctuation and binary bytes. Our choice sets the size; libdmtx (its best
// scheme search, which switches too) and libzint (its own minimal encodation) are forced to that size.
const std::string& DataMatrixMixedContent() {
  static const std::string content =
      "INVOICE 2026-000123 ACME SUPPLIES LTD; ship to: warehouse north, dock 7; total 1234.50 EUR; "
      "lot 0004711000123456789 *>*>ABC " +
      std::string("\x80\x81\xfe\xff\x01\x02\x03\x04", 8) + "EDI:=?@/EDI:=?@/ batch 20261217";
  return content;
}

int DataMatrixMixedSizeIndex() {
  dm_full::DmEncoded encoded;
  return dm_full::EncodeMixed(DataMatrixMixedContent(), DmShape::Square, false, encoded)
             ? static_cast<int>(encoded.size - dm_full::s_sizes.data())
             : -1;
}

void BM_DataMatrixMixed_Corvane(benchmark::State& state) {
  const std::string& content = DataMatrixMixedContent();
  const int sizeIndex = DataMatrixMixedSizeIndex();
  if (sizeIndex < 0) return state.SkipWithError("content does not fit");
  state.SetLabel(std::to_string(dm_full::s_sizes[sizeIndex].rows) + "x" +
                 std::to_string(dm_full::s_sizes[sizeIndex].cols));
  for (auto _ : state) benchmark::DoNotOptimize(BuildDataMatrix(content, DmShape::Square));
}
BENCHMARK(BM_DataMatrixMixed_Corvane);

void BM_DataMatrixMixed_Libdmtx(benchmark::State& state) {
  std::string content = DataMatrixMixedContent();
  const int sizeIndex = DataMatrixMixedSizeIndex();
  if (sizeIndex < 0) return state.SkipWithError("content does not fit");
  auto encode = [&](bool probe) { return LibdmtxSymbolHeight(content, DmtxSchemeAutoBest, sizeIndex, probe); };
  if (!SameSymbol(state, encode(true), dm_full::s_sizes[sizeIndex].rows)) return;
  for (auto _ : state) benchmark::DoNotOptimize(encode(false));
}
BENCHMARK(BM_DataMatrixMixed_Libdmtx);

void BM_DataMatrixMixed_Libzint(benchmark::State& state) {
  const std::string& content = DataMatrixMixedContent();
  const int sizeIndex = DataMatrixMixedSizeIndex();
  if (sizeIndex < 0) return state.SkipWithError("content does not fit");
  const int zintSize = sizeIndex + 1;  // libzint numbers the square sizes from 1
  if (!SameSymbol(state, ZintWidth(BARCODE_DATAMATRIX, content, 0, zintSize, DM_SQUARE, DATA_MODE),
                  dm_full::s_sizes[sizeIndex].cols))
    return;
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->option_2 = zintSize;
    symbol->option_3 = DM_SQUARE;
    symbol->input_mode = DATA_MODE;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(content.data()),
                                             static_cast<int>(content.size())));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_DataMatrixMixed_Libzint);

// Further linear symbols, each beside libzint building the same symbol from the same content (check
// digits computed by both). Code 39: the library draws wide elements 2 modules wide, we draw them 3,
// so the same symbol is 13 modules per character there and 16 here.
struct LinearCase {
  const char* name;
  int zintSymbology;
  int zintOption2;
  std::string content;
  int ourModules;
  int zintModules;
};

const LinearCase& Linear(int index) {
  static const LinearCase cases[] = {
      {"UPC-A", BARCODE_UPCA, 0, "03600029145", 95, 95},
      {"UPC-E", BARCODE_UPCE, 0, "0123456", 51, 51},
      {"EAN-13 + 5", BARCODE_EANX, 0, "590123412345+86104", 149, 149},
      {"ITF-14", BARCODE_ITF14, 0, "1234567890123", 135, 135},
      {"Code 39 + check", BARCODE_CODE39, 1, "CORVANE-0123456789", 21 * 16 - 1, 21 * 13 - 1},
  };
  return cases[index];
}

LinearSymbol BuildOurs(int index, const std::string& content) {
  switch (index) {
    case 0: return BuildUpcA(content);
    case 1: return BuildUpcE(content);
    case 2: return BuildEanWithAddOn(content, true);
    case 3: return BuildItf14(content);
    default: return BuildCode39(content, true);
  }
}

void BM_Linear_Corvane(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const LinearCase& c = Linear(index);
  state.SetLabel(c.name);
  if (!SameSymbol(state, static_cast<int>(BuildOurs(index, c.content).bits.size()), c.ourModules)) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildOurs(index, c.content));
}
BENCHMARK(BM_Linear_Corvane)->DenseRange(0, 4);

void BM_Linear_Libzint(benchmark::State& state) {
  const LinearCase& c = Linear(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  if (!SameSymbol(state, ZintWidth(c.zintSymbology, c.content, 0, c.zintOption2, 0, DATA_MODE), c.zintModules)) return;
  const int length = static_cast<int>(c.content.size());
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = c.zintSymbology;
    symbol->option_2 = c.zintOption2;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.content.data()), length));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Linear_Libzint)->DenseRange(0, 4);

// PDF417 beside libzint, both forced to the same columns and error-correction level, on contents that both
// compact the same way (capital letters in text compaction, bytes that are not UTF-8 in byte compaction,
// digits in numeric compaction); the check before timing compares the two symbols module for module.
// The last two rows are the largest symbols: 928 codewords of level 0 (2710 digits, the most data) and of
// level 8 (512 error-correction codewords, the most Reed-Solomon work).
struct Pdf417Case {
  const char* name;
  std::string content;
  int columns;
  int level;
};

std::string Pdf417Bytes(std::size_t length) {
  std::string bytes(length, '\x80');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(0x80 + (i * 37) % 128);
  bytes[0] = '\xff';  // not UTF-8, so no ECI
  return bytes;
}

const Pdf417Case& Pdf417At(int index) {
  static const Pdf417Case cases[] = {
      {"text 27 chars, 4 columns, level 2", "HELLO WORLD CORVANE REPORTS", 4, 2},
      {"bytes 300, 10 columns, level 5", Pdf417Bytes(300), 10, 5},
      {"digits 2710, 29 columns, level 0 (928 codewords)", std::string(2710, '7'), 29, 0},
      {"text 820 chars, 29 columns, level 8 (928 codewords)", std::string(820, 'Q'), 29, 8},
  };
  return cases[index];
}

std::vector<std::string> ZintPdf417Rows(const Pdf417Case& c) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  symbol->option_1 = c.level;
  symbol->option_2 = c.columns;
  symbol->input_mode = DATA_MODE;
  std::vector<std::string> rows;
  if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.content.data()),
                      static_cast<int>(c.content.size())) < ZINT_ERROR) {
    for (int r = 0; r < symbol->rows; ++r) {
      rows.emplace_back(static_cast<std::size_t>(symbol->width), '0');
      for (int i = 0; i < symbol->width; ++i)
        if ((symbol->encoded_data[r][i / 8] >> (i % 8)) & 1) rows.back()[i] = '1';
    }
  }
  ZBarcode_Delete(symbol);
  return rows;
}

// Untimed: both encoders draw the same rows (ours three times each, for the row height).
bool SamePdf417(benchmark::State& state, const Pdf417Case& c) {
  const Pdf417Symbol ours = BuildPdf417(c.content, {c.columns, c.level});
  const std::vector<std::string> theirs = ZintPdf417Rows(c);
  bool same = ours.status == Pdf417Status::Ok && ours.rows.size() == 3 * theirs.size();
  for (std::size_t r = 0; same && r < theirs.size(); ++r) same = ours.rows[3 * r] == theirs[r];
  if (!same) state.SkipWithError("the two symbols differ");
  return same;
}

void BM_Pdf417_Corvane(benchmark::State& state) {
  const Pdf417Case& c = Pdf417At(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  if (!SamePdf417(state, c)) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildPdf417(c.content, {c.columns, c.level}));
}
BENCHMARK(BM_Pdf417_Corvane)->DenseRange(0, 3);

void BM_Pdf417_Libzint(benchmark::State& state) {
  const Pdf417Case& c = Pdf417At(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  if (!SamePdf417(state, c)) return;
  const int length = static_cast<int>(c.content.size());
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_PDF417;
    symbol->option_1 = c.level;
    symbol->option_2 = c.columns;
    symbol->input_mode = DATA_MODE;
    benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.content.data()), length));
    ZBarcode_Delete(symbol);
  }
}
BENCHMARK(BM_Pdf417_Libzint)->DenseRange(0, 3);

}  // namespace
}  // namespace corvane::bench
