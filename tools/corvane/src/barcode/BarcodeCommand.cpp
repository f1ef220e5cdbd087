#include "barcode/BarcodeCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>

#include "barcode/BarcodeBatch.h"
#include "barcode/BarcodeTypes.h"
#include "barcode/TBarcodeUtil.h"
#include "barcode/drawing/BarcodeDrawing.h"
#include "barcode/gs1/Gs1ElementStrings.h"
#include "cli/ExitCodes.h"
#include "explain/ErrorHints.h"
#include "formats/JsonInput.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

bool UsageProblem(const BarcodeOptions& options, std::ostream& err) {
  const char* problem = nullptr;
  if (options.contentGiven == !options.contentFile.empty()) {
    problem = "give exactly one of --content and --content-file";
  } else if (int(!options.svgFile.empty()) + int(!options.pngFile.empty()) + int(options.terminal) != 1) {
    problem = "give exactly one of --svg, --png and --terminal";
  } else {
    problem = DrawingSizeProblem(options, options.terminal ? "terminal" : options.svgFile.empty() ? "png" : "svg");
  }
  if (problem != nullptr) err << "corvane barcode: " << problem << '\n';
  return problem != nullptr;
}

bool PrintSized(const BarcodeOptions& options) { return options.moduleMm != 0 || options.moduleMils != 0; }

// Within [low, high]; never a NaN.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

// How a drawing is sized. `moduleMm` is 0 for a drawing by --scale alone, unitless.
struct DrawingSize {
  int pixelsPerModule = 4;  // the PNG's; with a dpi, the module in printer dots
  double moduleMm = 0;      // the module as printed
  double askedMm = 0;       // the module as --module-mm or --module-mils asked, 0 when not asked
  double dpi = 0;
  double barMm = 0;  // the bars' height as printed, linear symbols only
};

// The module and the bar height for print: the options' sizes, on the printer's dot grid when a dpi is given.
DrawingSize SizeDrawing(const BarcodeOptions& options, const corvane::BarcodeSymbol& symbol,
                        corvane::DrawStyle& style) {
  DrawingSize size;
  size.pixelsPerModule = options.scale;
  size.dpi = options.dpi;
  size.askedMm = options.moduleMm > 0 ? options.moduleMm : options.moduleMils * corvane::kMmPerMil;
  if (size.askedMm > 0 && size.dpi > 0) size.pixelsPerModule = corvane::ModuleDots(size.askedMm, size.dpi);
  size.moduleMm = size.dpi > 0 ? corvane::DotsMm(size.pixelsPerModule, size.dpi) : size.askedMm;
  if (size.moduleMm == 0 || !symbol.linear || options.heightGiven) {
    style.barModules = options.height;
  } else {
    double barMm = options.barHeightMm > 0 ? options.barHeightMm : corvane::NominalBarHeightMm(symbol, size.moduleMm);
    if (size.dpi > 0)
      barMm = corvane::DotsMm(std::max(1L, std::lround(barMm * size.dpi / corvane::kMmPerInch)), size.dpi);
    style.barModules = barMm / size.moduleMm;
  }
  if (symbol.linear) size.barMm = style.barModules * size.moduleMm;
  return size;
}

std::string Millimetres(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f mm", mm);
  return text;
}

// The size as printed, for the error stream: "EAN13: module 0.339 mm (4 dots at 300 dpi; 0.330 mm asked), ...".
std::string PrintedSize(const corvane::BarcodeSymbol& symbol, const corvane::DrawStyle& style,
                        const DrawingSize& size) {
  char module[96];
  std::snprintf(module, sizeof module, "module %.4f mm", size.moduleMm);
  std::string line = symbol.type + ": " + module;
  if (size.dpi > 0) {
    std::snprintf(module, sizeof module, " (%d dots at %g dpi", size.pixelsPerModule, size.dpi);
    line += module;
    if (size.askedMm > 0) {
      std::snprintf(module, sizeof module, "; %.4f mm asked, %+.1f%%", size.askedMm,
                    100 * (size.moduleMm / size.askedMm - 1));
      line += module;
    }
    line += ")";
  }
  line += ", " + Millimetres(corvane::SymbolWidthModules(symbol) * size.moduleMm) + " x " +
          Millimetres(corvane::SymbolHeightModules(symbol, style) * size.moduleMm) + " with the quiet zones";
  if (symbol.linear) line += ", bars " + Millimetres(size.barMm) + " high";
  return line;
}

// The drawing's colours, checked as #rrggbb and for a contrast decoders read: the refusal, or "".
std::string StyleProblem(const BarcodeOptions& options, corvane::DrawStyle& style) {
  style.text = !options.noText;
  if (!corvane::NormalizeColour(options.fg, style.ink) || !corvane::NormalizeColour(options.bg, style.paper)) {
    return "--fg and --bg take a colour as #rrggbb";
  }
  if (std::string problem = corvane::ColourContrastProblem(style.ink, style.paper); !problem.empty()) {
    return "--fg and --bg: " + problem;
  }
  return "";
}

// The symbol drawn as SVG or PNG into `bytes`: kExitOk, or the exit code with the refusal in `problem`.
int DrawSymbol(const BarcodeOptions& options, const corvane::BarcodeSymbol& symbol, const std::string& format,
               corvane::DrawStyle& style, std::string& bytes, std::string& problem, DrawingSize& size) {
  size = SizeDrawing(options, symbol, style);
  if (format == "svg") {
    bytes = size.moduleMm > 0 ? corvane::SymbolSvgMm(symbol, size.moduleMm, style)
                              : corvane::SymbolSvg(symbol, size.pixelsPerModule, style);
    return kExitOk;
  }
  const long long width = (long long)corvane::SymbolWidthModules(symbol) * size.pixelsPerModule;
  const long long pixels = width * std::llround(corvane::SymbolHeightModules(symbol, style) * size.pixelsPerModule);
  if (pixels > kMaxBarcodePixels) {
    problem = "the PNG would have " + std::to_string(pixels) +
              " pixels; use a smaller --scale, --module-mm or --dpi, or --svg";
    return kExitUsage;
  }
  if (const std::string text = corvane::ImageTextProblem(symbol, style); !text.empty()) {
    problem = text + "; draw it as --svg, or leave the text out with --no-text";
    return kExitUsage;
  }
  const bool encoded = corvane::EncodePng(corvane::SymbolImage(symbol, size.pixelsPerModule, style), bytes, problem,
                                          style.ink, style.paper, size.dpi);
  return encoded ? kExitOk : kExitRuntimeError;
}

// Barcode's third argument: the --options text, or nil when it was not given.
Value SymbolOptions(const BarcodeOptions& options) {
  return options.symbolOptions.empty() ? Value() : Value(options.symbolOptions);
}

// Writes the drawing to the file, or to `out` for "-".
bool WriteDrawing(const std::string& path, const std::string& bytes, std::ostream& out, std::ostream& err) {
  if (path == "-") {
    if (out.write(bytes.data(), std::streamsize(bytes.size())).flush()) return true;
    err << "corvane barcode: cannot write to the standard output\n";
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file && file.write(bytes.data(), std::streamsize(bytes.size())) && file.flush()) return true;
  err << "corvane barcode: cannot write '" << corvane::SanitizeUtf8(path) << "'\n";
  return false;
}

// The types --gs1 can build, for messages: "EAN128 (GS1-128) or GS1DATAMATRIX".
std::string Gs1TypeNames() {
  std::string names;
  for (const corvane::barcode::Gs1Form& form : corvane::barcode::kGs1Forms) {
    if (!names.empty()) names += &form == std::end(corvane::barcode::kGs1Forms) - 1 ? " or " : ", ";
    names += std::string(form.canonical) + (form.canonical == "EAN128" ? " (GS1-128)" : "");
  }
  return names;
}

// The builder's content for --gs1: the bracketed element strings checked (Gs1ElementStrings.h) for a type
// with a GS1 form, within the data characters its symbol holds. The refusal, or "" with `content` set. A
// type the builder does not know is left for the builder to refuse.
std::string Gs1BuilderContent(const std::string& type, const std::string& bracketed, std::string& content) {
  const std::string canonical = corvane::TBarcodeUtil::New()->NormalizarTipo(Value(type));
  const corvane::barcode::Gs1Form* form = corvane::barcode::FindGs1Form(canonical);
  if (form == nullptr && !canonical.empty()) {
    return "--gs1 needs a type with a GS1 form, " + Gs1TypeNames() + "; " + canonical + " has none";
  }
  const corvane::Gs1Content gs1 = corvane::Gs1FromBracketed(bracketed);
  if (!gs1.ok) return "GS1 content, character " + std::to_string(gs1.offset + 1) + ": " + gs1.message;
  if (form != nullptr && form->maxDataCharacters != 0 && gs1.content.size() > form->maxDataCharacters) {
    return "GS1 content: " + canonical + " holds at most " + std::to_string(form->maxDataCharacters) +
           " data characters (AIs, data and separators), and these element strings make " +
           std::to_string(gs1.content.size()) + "; split them over two symbols";
  }
  content = gs1.content;
  return "";
}

}  // namespace

const char* DrawingSizeProblem(const BarcodeOptions& options, const std::string& format) {
  const bool printSized = PrintSized(options);
  if (options.scale < 1 || options.scale > kMaxBarcodeScale) return "--scale must be from 1 to 64";
  if (options.height < kMinBarHeight || options.height > kMaxBarHeight) return "--height must be from 5 to 500 modules";
  if (options.moduleMm != 0 && options.moduleMils != 0) return "give one of --module-mm and --module-mils";
  const double moduleMm = options.moduleMm != 0 ? options.moduleMm : options.moduleMils * corvane::kMmPerMil;
  if (printSized && !Within(moduleMm, kMinModuleMm, kMaxModuleMm)) {
    return "--module-mm must be from 0.05 to 10 (--module-mils from 2 to 393.7)";
  }
  if (options.dpi != 0 && !Within(options.dpi, kMinDpi, kMaxDpi)) return "--dpi must be from 50 to 4800";
  if (options.barHeightMm != 0 && !Within(options.barHeightMm, 1, kMaxBarHeightMm)) {
    return "--bar-height-mm must be from 1 to 500";
  }
  if (printSized && options.scaleGiven) {
    return "--scale and --module-mm (or --module-mils) both set the module; give one (--dpi with --scale prints "
           "--scale dots per module)";
  }
  if (options.barHeightMm != 0 && options.heightGiven) return "give one of --height and --bar-height-mm";
  if (options.barHeightMm != 0 && !printSized)
    return "--bar-height-mm needs the module's size: --module-mm or --module-mils";
  if (format == "terminal" && (printSized || options.dpi != 0)) {
    return "--module-mm, --module-mils, --dpi and --bar-height-mm size an --svg or --png drawing";
  }
  if (format == "png" && printSized && options.dpi == 0) {
    return "a PNG sized with --module-mm or --module-mils needs --dpi, the printer's resolution";
  }
  return nullptr;
}

std::string RawGs1Warning(const BarcodeOptions& options, const std::string& content) {
  const std::size_t close = content.find(')');
  const bool bracketedAi = content.starts_with('(') && close != std::string::npos && close >= 3 && close <= 5 &&
                           content.find_first_not_of("0123456789", 1) == close;
  if (options.gs1 || !bracketedAi) return "";
  return "the content begins with a GS1 AI in brackets and is encoded as it stands, brackets included; add --gs1 to "
         "encode GS1 element strings";
}

bool DrawBarcode(const BarcodeOptions& options, const std::string& type, const std::string& given,
                 const std::string& format, std::string& bytes, std::string& problem) {
  corvane::DrawStyle style;
  if (problem = StyleProblem(options, style); !problem.empty()) return false;
  std::string content = given;
  if (options.gs1) {
    problem = Gs1BuilderContent(type, given, content);
    if (!problem.empty()) return false;
  }
  const Value hash = corvane::TBarcodeUtil::New()->Crear(Value(content), Value(type), SymbolOptions(options));
  const std::optional<corvane::BarcodeSymbol> symbol = corvane::SymbolFromHash(hash, problem);
  if (!symbol) {
    if (const std::string hint = BarcodeHint(problem, content); !hint.empty()) problem += " (hint: " + hint + ")";
    return false;
  }
  DrawingSize size;
  return DrawSymbol(options, *symbol, format, style, bytes, problem, size) == kExitOk;
}

int RunBarcode(const BarcodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!options.batchFile.empty()) return RunBarcodeBatch(options, in, err);
  if (UsageProblem(options, err)) return kExitUsage;
  std::string content = options.content;
  if (!options.contentFile.empty()) {
    const FileReadResult file = ReadInputFile(options.contentFile, in);
    if (!file.ok) {
      err << "corvane barcode: cannot read content file '" << corvane::SanitizeUtf8(options.contentFile)
          << "': " << file.message << '\n';
      return kExitUsage;
    }
    content = file.bytes;
  }

  corvane::DrawStyle style;
  if (const std::string problem = StyleProblem(options, style); !problem.empty()) {
    err << "corvane barcode: " << problem << '\n';
    return kExitUsage;
  }
  if (options.gs1) {
    if (const std::string problem = Gs1BuilderContent(options.type, std::string(content), content); !problem.empty()) {
      err << "corvane barcode: " << corvane::SanitizeUtf8(problem) << '\n';
      return kExitUsage;
    }
  }

  // Barcode(content, type, options) hands the values to a new builder unchanged.
  const Value hash = corvane::TBarcodeUtil::New()->Crear(Value(content), Value(options.type), SymbolOptions(options));
  std::string problem;
  const std::optional<corvane::BarcodeSymbol> symbol = corvane::SymbolFromHash(hash, problem);
  if (!symbol) {
    err << "corvane barcode: " << corvane::SanitizeUtf8(problem) << '\n';
    if (const std::string hint = BarcodeHint(problem, content); !hint.empty()) {
      err << "hint: " << corvane::SanitizeUtf8(hint) << '\n';
    }
    if (!options.gs1 && corvane::TBarcodeUtil::New()->NormalizarTipo(Value(options.type)) == "EAN128" &&
        content.starts_with("(")) {
      err << "hint: the content is in the bracketed GS1 syntax; add --gs1 to encode the element strings\n";
    }
    return kExitUsage;
  }
  if (const std::string warning = RawGs1Warning(options, content); !warning.empty()) {
    err << "corvane barcode: warning: " << warning << '\n';
  }

  if (options.terminal) {
    if (out << corvane::SymbolTerminal(*symbol, style.text) << std::flush) return kExitOk;
    err << "corvane barcode: cannot write to the standard output\n";
    return kExitUsage;
  }
  const bool svg = !options.svgFile.empty();
  std::string bytes;
  DrawingSize size;
  if (const int code = DrawSymbol(options, *symbol, svg ? "svg" : "png", style, bytes, problem, size);
      code != kExitOk) {
    err << "corvane barcode: " << corvane::SanitizeUtf8(problem) << '\n';
    return code;
  }
  if (size.moduleMm > 0) err << "corvane barcode: " << PrintedSize(*symbol, style, size) << '\n';
  return WriteDrawing(svg ? options.svgFile : options.pngFile, bytes, out, err) ? kExitOk : kExitUsage;
}

}  // namespace corvane_tool
