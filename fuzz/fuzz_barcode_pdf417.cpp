// PDF417 with fuzzed options and content: the builder answers either a refusal or a well-formed matrix
// hash whose rows come in identical threes, each a start pattern, codewords of the row's cluster and a
// stop pattern, 3 to 90 symbol rows of 1 to 30 columns and at most 928 codewords; the row indicators
// carry the row count, the column count (the one asked for, if any) and the level (the one asked for, or
// the recommended one). A refusal for length happens only when the data cannot fit, and the compaction
// chosen never takes more codewords than byte compaction alone.
//
// Input: the options text ("columns=5 level=2"), byte 0x01, the content.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "LinearFuzzChecks.h"
#include "barcode/BarcodeOptions.h"
#include "barcode/pdf417/Pdf417.h"

namespace {

using namespace corvane;
using namespace corvane::fuzz;

// The codeword value of 17 modules in `cluster` (0, 1, 2), or -1 when they are no pattern of it.
int ValueOf(std::string_view modules, int cluster) {
  static const auto kSorted = [] {
    std::array<std::array<std::pair<std::uint32_t, int>, 929>, 3> sorted{};
    for (int k = 0; k < 3; ++k) {
      for (int v = 0; v < 929; ++v) sorted[k][v] = {pdf417::s_cluster_modules[k][v], v};
      std::sort(sorted[k].begin(), sorted[k].end());
    }
    return sorted;
  }();
  std::uint32_t bits = 0;
  for (const char c : modules) bits = (bits << 1) | (c == '1' ? 1u : 0u);
  const auto& table = kSorted[cluster];
  const auto it = std::lower_bound(table.begin(), table.end(), std::pair<std::uint32_t, int>{bits, -1});
  return it != table.end() && it->first == bits ? it->second : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = Fields(data, size, 2);
  const std::string& optionsText = fields[0];
  const std::string content = fields.size() > 1 ? fields[1] : std::string();
  const Value result = TBarcodeUtil().Crear(content, "PDF417FULL", optionsText);
  Require(result.IsHash());
  const Hash& hash = *result.HashRef();

  // The options as the builder reads them.
  BarcodeOptions options;
  bool optionsValid = ReadBarcodeOptions(Value(optionsText), options);
  int columns = 0, level = -1;
  for (const auto& [name, value] : options.entries) {
    if ((name == "COLUMNS" || name == "COLUMNAS") && value >= 1 && value <= 30)
      columns = static_cast<int>(value);
    else if ((name == "LEVEL" || name == "NIVEL") && value >= 0 && value <= 8)
      level = static_cast<int>(value);
    else
      optionsValid = false;
  }

  std::array<std::uint16_t, pdf417::kMaxCodewords> codewords;
  const int encoded = pdf417::EncodeData(content, codewords);
  if (hash.Has("error")) {
    RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "error"});
    const std::string& error = hash.Find("error")->Text();
    if (content.empty() || !optionsValid) return 0;
    if (error == "Contenido PDF417 demasiado largo.") {
      const int dataCount = encoded + 1;
      const int effective = level >= 0 ? level : pdf417::RecommendedLevel(dataCount);
      Require(encoded < 0 || dataCount + (2 << effective) > pdf417::kMaxCodewords || columns == 0);
    } else {
      Require(columns != 0 && error == "Contenido PDF417 demasiado largo para ese numero de columnas.");
    }
    return 0;
  }
  Require(!content.empty() && optionsValid && encoded >= 0);
  RequireKeys(hash, {"tipo", "barcodeTipo", "texto", "matriz", "margenModulos", "mostrarTexto"});
  Require(hash.Find("texto")->Text() == content);
  // Never more codewords than byte compaction (and a possible ECI) would take.
  Require(static_cast<std::size_t>(encoded) <= 3 + content.size() / 6 * 5 + content.size() % 6);

  const Array& rows = *hash.Find("matriz")->ArrayRef();
  Require(rows.size() % pdf417::kRowHeight == 0);
  const int symbolRows = static_cast<int>(rows.size()) / pdf417::kRowHeight;
  Require(symbolRows >= pdf417::kMinRows && symbolRows <= pdf417::kMaxRows);
  const std::size_t width = rows.front().Text().size();
  Require(width >= 17 * 5 + 1 && (width - 1) % 17 == 0);
  const int symbolColumns = static_cast<int>((width - 1) / 17) - 4;
  Require(symbolColumns >= 1 && symbolColumns <= pdf417::kMaxColumns);
  Require(columns == 0 || symbolColumns == columns);
  Require(symbolRows * symbolColumns <= pdf417::kMaxCodewords);

  int symbolLevel = -1;
  for (int r = 0; r < symbolRows; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r) * pdf417::kRowHeight].Text();
    Require(row.size() == width);
    for (int copy = 1; copy < pdf417::kRowHeight; ++copy) Require(rows[r * pdf417::kRowHeight + copy].Text() == row);
    Require(row.compare(0, 17, "11111111010101000") == 0);
    Require(row.compare(width - 18, 18, "111111101000101001") == 0);
    const int cluster = r % 3;
    for (int c = 0; c < symbolColumns + 2; ++c)
      Require(ValueOf(std::string_view(row).substr(17 * (c + 1), 17), cluster) >= 0);
    const int left = ValueOf(std::string_view(row).substr(17, 17), cluster) - 30 * (r / 3);
    if (cluster == 0) Require(left == (symbolRows - 1) / 3);
    if (cluster == 2) Require(left == symbolColumns - 1);
    if (cluster == 1) {
      Require((left - (symbolRows - 1) % 3) % 3 == 0);
      symbolLevel = (left - (symbolRows - 1) % 3) / 3;
    }
  }
  // The level, and the length descriptor (the first data codeword) counting data, padding and itself.
  Require(symbolLevel == (level >= 0 ? level : pdf417::RecommendedLevel(encoded + 1)));
  const int descriptor = ValueOf(std::string_view(rows[0].Text()).substr(34, 17), 0);
  Require(descriptor == symbolRows * symbolColumns - (2 << symbolLevel) && descriptor >= encoded + 1);
  return 0;
}
