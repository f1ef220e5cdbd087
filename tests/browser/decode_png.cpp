// Reads the barcode symbol in a PNG image with the decoder the C++ barcode tests use, for the browser tests:
//
//   corvane_decode_png FILE.png [qr|datamatrix|ean13|code128]   prints the decoded bytes; exit 1 when none
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "barcode/PngForDecoder.h"

namespace {

// The whole file, or "" when it cannot be read.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZXing::BarcodeFormat FormatNamed(std::string_view name) {
  if (name == "datamatrix") return ZXing::BarcodeFormat::DataMatrix;
  if (name == "ean13") return ZXing::BarcodeFormat::EAN13;
  if (name == "code128") return ZXing::BarcodeFormat::Code128;
  return ZXing::BarcodeFormat::QRCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: corvane_decode_png FILE.png [qr|datamatrix|ean13|code128]\n";
    return 2;
  }
  const corvane::decoder_test::LumImage image = corvane::decoder_test::ReadPngGrey(ReadFile(argv[1]));
  if (image.width == 0) {
    std::cerr << "corvane_decode_png: cannot read " << argv[1] << " as PNG\n";
    return 2;
  }
  const auto decoded = corvane::decoder_test::DecodeBytes(image, FormatNamed(argc > 2 ? argv[2] : "qr"));
  if (!decoded) {
    std::cerr << "corvane_decode_png: no symbol found\n";
    return 1;
  }
  std::cout << *decoded;
  return 0;
}
