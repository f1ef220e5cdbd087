// Renders module patterns into 8-bit grey images and reads them back with a real decoder, so that
// barcode tests can check symbols end to end instead of trusting our own reading of the standards.
//
//   auto image = corvane::decoder_test::RenderMatrix(rows, /*quietModules=*/4, /*pixelsPerModule=*/3);
//   std::optional<std::string> bytes = corvane::decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::QRCode);
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::decoder_test {

inline constexpr std::uint8_t kDark = 0;
inline constexpr std::uint8_t kLight = 255;

struct LumImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, one byte per pixel

  [[nodiscard]] ZXing::ImageView view() const {
    return ZXing::ImageView(pixels.data(), width, height, ZXing::ImageFormat::Lum);
  }
  void fill_module(int moduleRow, int moduleCol, int pixelsPerModule, int moduleHeight = 1) {
    for (int y = 0; y < pixelsPerModule * moduleHeight; ++y)
      for (int x = 0; x < pixelsPerModule; ++x)
        pixels[(moduleRow * pixelsPerModule + y) * width + moduleCol * pixelsPerModule + x] = kDark;
  }
};

// Rows of '0' (light) and '1' (dark), surrounded by `quietModules` light modules on every side.
inline LumImage RenderMatrix(const std::vector<std::string>& rows, int quietModules, int pixelsPerModule) {
  const int moduleRows = static_cast<int>(rows.size()) + 2 * quietModules;
  const int moduleCols = (rows.empty() ? 0 : static_cast<int>(rows[0].size())) + 2 * quietModules;
  LumImage image{moduleCols * pixelsPerModule, moduleRows * pixelsPerModule, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kLight);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '1')
        image.fill_module(static_cast<int>(r) + quietModules, static_cast<int>(c) + quietModules, pixelsPerModule);
  return image;
}

// A linear symbol: one module string ('1' bar, '0' space) drawn `heightModules` modules tall, with
// `quietModules` light modules on the left and right and one module above and below.
inline LumImage RenderLinear(std::string_view modules, int quietModules, int pixelsPerModule, int heightModules) {
  const int moduleCols = static_cast<int>(modules.size()) + 2 * quietModules;
  LumImage image{moduleCols * pixelsPerModule, (heightModules + 2) * pixelsPerModule, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kLight);
  for (std::size_t c = 0; c < modules.size(); ++c)
    if (modules[c] == '1') image.fill_module(1, static_cast<int>(c) + quietModules, pixelsPerModule, heightModules);
  return image;
}

// The raw bytes of the one symbol of `format` found in the image (no character-set conversion),
// or nothing when the decoder finds no valid symbol.
inline std::optional<std::string> DecodeBytes(const LumImage& image, ZXing::BarcodeFormat format) {
  const ZXing::Result result =
      ZXing::ReadBarcode(image.view(), ZXing::DecodeHints().setFormats(format).setTryHarder(true));
  if (!result.isValid()) return std::nullopt;
  const ZXing::ByteArray& bytes = result.bytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace corvane::decoder_test
