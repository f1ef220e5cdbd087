// Test helper: draws a linear module string with the shared render helper and
// decodes it with the ZXing reader, keeping the symbology identifier, which
// tells plain Code 128 ("]C0") from GS1-128 ("]C1").
#pragma once

#include "barcode/RenderForDecoder.h"

#include <string>
#include <string_view>

namespace corvane::test {

struct LinearDecode {
  bool valid = false;
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
  std::string content;              // decoded bytes, as the reader reports them
  std::string symbologyIdentifier;  // "]C1" marks GS1-128, "]C0" plain Code 128
};

// Renders `bits` ("1" dark, "0" light) with `quietModules` light modules on
// each side, `pixelsPerModule` pixels per module, then decodes.
inline LinearDecode RenderAndDecodeLinear(std::string_view bits, ZXing::BarcodeFormat format, int quietModules = 12,
                                          int pixelsPerModule = 3, int heightModules = 15) {
  const decoder_test::LumImage image = decoder_test::RenderLinear(bits, quietModules, pixelsPerModule, heightModules);
  const ZXing::Result result =
      ZXing::ReadBarcode(image.view(), ZXing::DecodeHints().setFormats(format).setTryRotate(false));

  LinearDecode decoded;
  decoded.valid = result.isValid();
  decoded.format = result.format();
  decoded.content.assign(result.bytes().begin(), result.bytes().end());
  decoded.symbologyIdentifier = result.symbologyIdentifier();
  return decoded;
}

}  // namespace corvane::test
