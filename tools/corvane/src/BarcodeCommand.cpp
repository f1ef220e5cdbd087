#include "BarcodeCommand.h"

#include <fstream>
#include <optional>
#include <ostream>

#include "BarcodeDrawing.h"
#include "EvalCommand.h"
#include "JsonInput.h"
#include "Utf8.h"
#include "barcode/TBarcodeUtil.h"

namespace corvane_tool {
namespace {

using corvane::Value;

bool UsageProblem(const BarcodeOptions& options, std::ostream& err) {
  const char* problem = nullptr;
  if (options.contentGiven == !options.contentFile.empty()) {
    problem = "give exactly one of --content and --content-file";
  } else if (int(!options.svgFile.empty()) + int(!options.pngFile.empty()) + int(options.terminal) != 1) {
    problem = "give exactly one of --svg, --png and --terminal";
  } else if (options.scale < 1 || options.scale > kMaxBarcodeScale) {
    problem = "--scale must be from 1 to 64";
  }
  if (problem != nullptr) err << "corvane barcode: " << problem << '\n';
  return problem != nullptr;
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
  err << "corvane barcode: cannot write '" << SanitizeUtf8(path) << "'\n";
  return false;
}

}  // namespace

int RunBarcode(const BarcodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (UsageProblem(options, err)) return kExitUsage;
  std::string content = options.content;
  if (!options.contentFile.empty()) {
    const FileReadResult file = ReadInputFile(options.contentFile, in);
    if (!file.ok) {
      err << "corvane barcode: cannot read content file '" << SanitizeUtf8(options.contentFile) << "': " << file.message
          << '\n';
      return kExitUsage;
    }
    content = file.bytes;
  }

  // Barcode(content, type) hands both values to a new builder unchanged.
  const Value hash = corvane::TBarcodeUtil::New()->Crear(Value(content), Value(options.type));
  std::string problem;
  const std::optional<BarcodeSymbol> symbol = SymbolFromHash(hash, problem);
  if (!symbol) {
    err << "corvane barcode: " << SanitizeUtf8(problem) << '\n';
    return kExitUsage;
  }

  if (options.terminal) {
    if (out << SymbolTerminal(*symbol) << std::flush) return kExitOk;
    err << "corvane barcode: cannot write to the standard output\n";
    return kExitUsage;
  }
  if (!options.svgFile.empty()) {
    return WriteDrawing(options.svgFile, SymbolSvg(*symbol, options.scale), out, err) ? kExitOk : kExitUsage;
  }
  const long long pixels = (long long)SymbolWidthModules(*symbol) * SymbolHeightModules(*symbol) * options.scale *
                           options.scale;
  if (pixels > kMaxBarcodePixels) {
    err << "corvane barcode: the PNG would have " << pixels << " pixels; use a smaller --scale or --svg\n";
    return kExitUsage;
  }
  std::string png;
  if (!EncodePng(SymbolImage(*symbol, options.scale), png, problem)) {
    err << "corvane barcode: " << problem << '\n';
    return kExitRuntimeError;
  }
  return WriteDrawing(options.pngFile, png, out, err) ? kExitOk : kExitUsage;
}

}  // namespace corvane_tool
