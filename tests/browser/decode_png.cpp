// Reads the barcode symbol in a PNG image with the decoder the C++ barcode tests use, for the browser tests:
//
//   corvane_decode_png FILE.png [qr|datamatrix|ean13|code128]   prints the decoded bytes; exit 1 when none
#include <png.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "barcode/RenderForDecoder.h"

namespace {

corvane::decoder_test::LumImage ReadPngGrey(const char* path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  corvane::decoder_test::LumImage image;
  if (!png_image_begin_read_from_file(&png, path)) return image;
  png.format = PNG_FORMAT_GRAY;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) image = {};
  return image;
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
  const corvane::decoder_test::LumImage image = ReadPngGrey(argv[1]);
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
