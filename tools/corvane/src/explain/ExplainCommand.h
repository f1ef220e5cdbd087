// `corvane explain`: show how the engine reads a formula and list the likely mistakes.
//
//   corvane explain [--json] [--vars FILE] [--records FILE] FORMULA
//   corvane explain [--json] [--vars FILE] [--records FILE] --template FILE [--tree | --field NAME...]
//
// Prints the classification tree level by level, whether the formula has a compiled plan (and the part that
// prevents one), whether an IF shape reduces to a simple accumulator, and the likely mistakes with their line
// and column (FormulaExplanation.h). A template is summed up in one line per formula unless --tree or --field
// asks for the full explanations. Names are checked against the sample variables and the records' fields
// (RecordsSample.h). Exit code 0 when there are no likely mistakes, 3 when there are, 2 for bad usage or an
// unreadable or invalid input file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "explain/FormulaExplanation.h"

namespace corvane_tool {

struct ExplainOptions {
  bool json = false;
  std::string varsFile;                    // "" when not given; "-" for the standard input
  std::string formula;                     // "" when a template is given instead
  std::string templateFile;                // "" when not given; else every named formula of the template is explained
  bool tree = false;                       // a template's formulas explained in full, not one line each
  std::vector<std::string> fields{};       // only these of the template's formulas, in full
  std::string recordsFile{};               // "" when not given; "-" for the standard input
  std::string recordsFormat{};             // "jsonl" or "csv"; "" decides by the records file's name
  std::vector<std::string> dateColumns{};  // CSV records: columns read as dates
  char csvDelimiter = 0;                   // CSV records: ',', ';', '\t' or '|'; 0 detects ';' from the header
  bool decimalComma = false;               // CSV records: numbers written 1.234,56
  std::string dateFormat{};                // CSV records: how date columns are written ("" for YYYY-MM-DD)
};

[[nodiscard]] int RunExplain(const ExplainOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// The explanation as readable text, and as one JSON document (one line).
[[nodiscard]] std::string ExplanationText(const FormulaExplanation& explanation);
[[nodiscard]] std::string ExplanationJson(const FormulaExplanation& explanation);

}  // namespace corvane_tool
