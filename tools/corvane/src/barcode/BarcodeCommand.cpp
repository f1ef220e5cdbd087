#include "barcode/BarcodeCommand.h"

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
    problem = DrawingSizeProblem(options);
  }
  if (problem != nullptr) err << "corvane barcode: " << problem << '\n';
  return problem != nullptr;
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

bool DrawBarcode(const BarcodeOptions& options, const std::string& type, const std::string& given,
                 const std::string& format, std::string& bytes, std::string& problem) {
  corvane::DrawStyle style;
  style.barModules = options.height;
  style.text = !options.noText;
  if (!corvane::NormalizeColour(options.fg, style.ink) || !corvane::NormalizeColour(options.bg, style.paper)) {
    problem = "--fg and --bg take a colour as #rrggbb";
    return false;
  }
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
  if (format == "svg") {
    bytes = corvane::SymbolSvg(*symbol, options.scale, style);
    return true;
  }
  const long long pixels = (long long)corvane::SymbolWidthModules(*symbol) *
                           corvane::SymbolHeightModules(*symbol, style) * options.scale * options.scale;
  if (pixels > kMaxBarcodePixels) {
    problem = "the PNG would have " + std::to_string(pixels) + " pixels; use a smaller --scale or svg";
    return false;
  }
  return corvane::EncodePng(corvane::SymbolImage(*symbol, options.scale, style), bytes, problem, style.ink,
                            style.paper);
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
  style.barModules = options.height;
  style.text = !options.noText;
  if (!corvane::NormalizeColour(options.fg, style.ink) || !corvane::NormalizeColour(options.bg, style.paper)) {
    err << "corvane barcode: --fg and --bg take a colour as #rrggbb\n";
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

  if (options.terminal) {
    if (out << corvane::SymbolTerminal(*symbol, style.text) << std::flush) return kExitOk;
    err << "corvane barcode: cannot write to the standard output\n";
    return kExitUsage;
  }
  if (!options.svgFile.empty()) {
    return WriteDrawing(options.svgFile, corvane::SymbolSvg(*symbol, options.scale, style), out, err) ? kExitOk
                                                                                                      : kExitUsage;
  }
  const long long pixels = (long long)corvane::SymbolWidthModules(*symbol) *
                           corvane::SymbolHeightModules(*symbol, style) * options.scale * options.scale;
  if (pixels > kMaxBarcodePixels) {
    err << "corvane barcode: the PNG would have " << pixels << " pixels; use a smaller --scale or --svg\n";
    return kExitUsage;
  }
  std::string png;
  if (!corvane::EncodePng(corvane::SymbolImage(*symbol, options.scale, style), png, problem, style.ink, style.paper)) {
    err << "corvane barcode: " << problem << '\n';
    return kExitRuntimeError;
  }
  return WriteDrawing(options.pngFile, png, out, err) ? kExitOk : kExitUsage;
}

}  // namespace corvane_tool
