// `corvane barcode`: build a barcode through the same path as the formula function Barcode() and draw it.
//
//   corvane barcode --type TYPE (--content TEXT | --content-file F) (--svg F | --png F | --terminal)
//                   [--module-mm X | --module-mils M] [--dpi N] [--bar-height-mm H] [--scale N] [--height N]
//
// Sizes for print: --module-mm (or --module-mils) is the module's width, --dpi the printer's resolution. With a
// dpi the module is rounded to whole printer dots (ModuleDots) and the bar height too, so that every bar prints
// the same; the SVG then gives its width and height in millimetres, the PNG its resolution, and the size as
// printed goes to the error stream. The bars are --bar-height-mm high, else the symbology's nominal height
// (NominalBarHeightMm). --dpi with --scale prints --scale dots per module. Without these options a drawing has
// --scale pixels (or unitless SVG units) per module and bars --height modules high, as before.
//
// Colours that decoders cannot read (ColourContrastProblem) and a PNG text its font cannot draw
// (ImageTextProblem) are refused rather than drawn unreadable or left out; content that looks like bracketed GS1
// element strings without --gs1 is drawn as it stands, with a warning (RawGs1Warning).
//
// The request goes to TBarcodeUtil::Crear with the content text, the type name and the --options text (nil when
// not given), exactly as Barcode(content, type, options) passes them. A refusal prints the hash's error text, with a
// hint in plain English, and exits 2. With
// --gs1 the content is written in the bracketed GS1 syntax and becomes the content of a type with a GS1 form
// (kGs1Forms in BarcodeTypes.h), checked as Gs1ElementStrings.h says and within the data characters that type's
// symbol holds; --gs1 with any other type is refused naming the GS1 types. The raw form (AIs and data run together,
// GS separators) stays available without it. "-" as the
// --svg or --png file writes to the standard output; "-" as --content-file reads the standard input. The content file
// is taken byte for byte (a trailing line break is part of the content).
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
  int scale = 4;    // pixels (PNG) or user units (SVG) per module
  int height = 50;  // bar height of linear symbols, in modules
  bool scaleGiven = false;
  bool heightGiven = false;
  double moduleMm = 0;     // the module's width for print, 0 when not given
  double moduleMils = 0;   // the same in thousandths of an inch
  double dpi = 0;          // the printer's resolution in dots per inch, 0 when not given
  double barHeightMm = 0;  // the bars' height for print, 0 for the symbology's nominal height
  std::string fg = "#000000";
  std::string bg = "#ffffff";
  bool noText = false;          // leave out the human-readable text
  bool gs1 = false;             // the content is GS1 element strings in brackets: (01)...(10)...
  std::string symbolOptions{};  // Barcode's third argument: "columns=6 level=4" for PDF417FULL; "" for none
  std::string batchFile{};      // "" for one symbol; else a JSONL or CSV file of symbols (BarcodeBatch.h)
  std::string outDir{};         // the batch's output folder
  std::string format{"svg"};    // the batch's drawings: svg or png
  bool overwrite = false;       // the batch may replace existing files of its folder
  bool progress = false;        // the error stream is a terminal: a batch may draw a progress bar there
};

inline constexpr int kMinBarHeight = 5;
inline constexpr int kMaxBarHeight = 500;

inline constexpr int kMaxBarcodeScale = 64;
inline constexpr double kMinDpi = 50;
inline constexpr double kMaxDpi = 4800;
inline constexpr double kMinModuleMm = 0.05;
inline constexpr double kMaxModuleMm = 10;
inline constexpr double kMaxBarHeightMm = 500;
// A drawing beyond this many pixels is refused rather than allocated (very long Code 128 contents).
inline constexpr long long kMaxBarcodePixels = 64LL * 1024 * 1024;

// The drawing's size options out of range or in conflict, for one symbol and a batch alike, drawn as `format`
// ("svg", "png" or "terminal"): the message, or nullptr.
[[nodiscard]] const char* DrawingSizeProblem(const BarcodeOptions& options, const std::string& format);

// The warning for content that begins as bracketed GS1 element strings do, "(01)...", but is taken as it stands
// because --gs1 is not given; "" for any other content.
[[nodiscard]] std::string RawGs1Warning(const BarcodeOptions& options, const std::string& content);

[[nodiscard]] int RunBarcode(const BarcodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// One symbol drawn as --svg or --png would draw it ("svg" or "png" in `format`): the file's bytes, or false
// with the refusal (and its hint) in `problem`. `content` is taken raw or, with options.gs1, bracketed.
[[nodiscard]] bool DrawBarcode(const BarcodeOptions& options, const std::string& type, const std::string& content,
                               const std::string& format, std::string& bytes, std::string& problem);

}  // namespace corvane_tool
