// A PNG image read back with libpng as 8-bit grey, for the decoder of RenderForDecoder.h: the tool's PNG
// output and the workbench's screenshots are read through this one reader.
#pragma once

#include <png.h>

#include <cstring>
#include <string_view>

#include "barcode/RenderForDecoder.h"

namespace corvane::decoder_test {

// An empty image when the bytes are no PNG.
inline LumImage ReadPngGrey(std::string_view bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  LumImage image;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
  png.format = PNG_FORMAT_GRAY;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) image = {};
  return image;
}

}  // namespace corvane::decoder_test
