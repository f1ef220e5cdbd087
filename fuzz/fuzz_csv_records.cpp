// A CSV records file through the tool's own reader and report run (`corvane eval --records - --records-format
// csv`), with fuzzed delimiter, decimal comma, date columns and date format: whatever the file holds, the run
// ends with a documented exit code, a refusal names its line and column, and JSON output stays JSON.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzEvalEngine.h"
#include "FuzzInput.h"
#include "eval/EvalCommand.h"
#include "eval/EvalOptions.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(separator), text.size());
    parts.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane_tool;
  // Fields: settings (delimiter and flags in the first byte, then the date format), date columns separated
  // by ',', one formula, the file.
  const std::vector<std::string> fields = corvane::fuzz::Fields(data, size, 4);
  if (fields.size() < 4) return 0;
  const std::string_view settings = fields[0];
  const unsigned flags = settings.empty() ? 0 : static_cast<unsigned char>(settings[0]);
  static constexpr char kDelimiters[] = {0, ',', ';', '\t', '|'};

  EvalOptions options;
  options.recordsFile = "-";
  options.recordsFormat = "csv";
  options.csvDelimiter = kDelimiters[flags % 5];
  options.decimalComma = (flags & 0x08) != 0;
  options.json = (flags & 0x10) != 0;
  options.csv = !options.json && (flags & 0x20) != 0;
  options.dateFormat = settings.empty() ? std::string() : std::string(settings.substr(1));
  options.dateColumns = Split(fields[1], ',');
  options.formulas = {fields[2].empty() ? std::string("1") : fields[2]};

  std::istringstream in(fields[3]);
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunEval(options, corvane::fuzz::MakeFuzzEngine, in, out, err);
  Require(corvane::fuzz::EndedAsDocumented(code, out.str(), err.str(), options.json));
  return 0;
}
