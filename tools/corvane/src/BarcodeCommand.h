// `corvane barcode`: build a barcode through the same path as the formula function Barcode() and draw it.
//
//   corvane barcode --type TYPE (--content TEXT | --content-file F) (--svg F | --png F | --terminal) [--scale N]
//
// The request goes to TBarcodeUtil::Crear with the content text and the type name, exactly as Barcode(content,
// type) passes them. A refusal prints the hash's error text and exits 2. "-" as the --svg or --png file writes
// to the standard output; "-" as --content-file reads the standard input. The content file is taken byte for
// byte (a trailing line break is part of the content).
#pragma once

#include <iosfwd>
#include <string>

namespace corvane_tool {

struct BarcodeOptions {
  std::string type;
  std::string content;
  bool contentGiven = false;
  std::string contentFile;  // "" when not given
  std::string svgFile;      // "" when not given; "-" for the standard output
  std::string pngFile;
  bool terminal = false;
  int scale = 4;            // pixels (PNG) or user units (SVG) per module
};

inline constexpr int kMaxBarcodeScale = 64;
// A drawing beyond this many pixels is refused rather than allocated (very long Code 128 contents).
inline constexpr long long kMaxBarcodePixels = 64LL * 1024 * 1024;

[[nodiscard]] int RunBarcode(const BarcodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace corvane_tool
