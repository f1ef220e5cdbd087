// Test helper: draws a linear module string into an in-memory grey image and
// decodes it with the ZXing reader, the independent oracle for our encoders.
#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

struct LinearDecode {
  bool valid = false;
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
  std::string content;             // decoded bytes, as the reader reports them
  std::string symbologyIdentifier;  // "]C1" marks GS1-128, "]C0" plain Code 128
};

// Renders `bits` ("1" dark, "0" light) with `quietModules` light modules on
// each side, `pixelsPerModule` pixels per module and `height` rows, then decodes.
inline LinearDecode RenderAndDecodeLinear(std::string_view bits, ZXing::BarcodeFormat format,
                                          int quietModules = 12, int pixelsPerModule = 3,
                                          int height = 40) {
  const int modules = static_cast<int>(bits.size()) + 2 * quietModules;
  const int width = modules * pixelsPerModule;
  std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                  255);
  for (int y = 0; y < height; ++y) {
    for (std::size_t m = 0; m < bits.size(); ++m) {
      if (bits[m] != '1') continue;
      const int x0 = (quietModules + static_cast<int>(m)) * pixelsPerModule;
      for (int dx = 0; dx < pixelsPerModule; ++dx) {
        image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x0 + dx)] = 0;
      }
    }
  }

  const ZXing::ImageView view(image.data(), width, height, ZXing::ImageFormat::Lum);
  const ZXing::Result result =
      ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format).setTryRotate(false));

  LinearDecode decoded;
  decoded.valid = result.isValid();
  decoded.format = result.format();
  decoded.content.assign(result.bytes().begin(), result.bytes().end());
  decoded.symbologyIdentifier = result.symbologyIdentifier();
  return decoded;
}

}  // namespace corvane::test
