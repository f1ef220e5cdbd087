// What `corvane eval` was asked to do: its command line, as CommandLine.cpp fills it.
#pragma once

#include <string>
#include <vector>

namespace corvane_tool {

struct EvalOptions {
  std::string varsFile;  // "" when not given; "-" for the standard input
  std::string optionsFile;
  std::string stateFile;
  bool condition = false;  // evaluate with EvaluarCondicion instead of EvaluarFormula
  bool json = false;       // one JSON object per formula instead of a readable line
  std::vector<std::string> formulas;
  std::string recordsFile;      // "" for a single evaluation; else one JSON object per line, a report run
  bool progress = false;        // the error stream is a terminal: a records run may draw a progress bar there
  bool strict = false;          // exit with kExitErrorResults when any evaluation recorded an error, naming them
  std::string formulasFile{};   // "" when not given; else one formula per non-blank line, after `formulas`
  bool csv = false;             // results as CSV: a header of the formulas, then one row per evaluation
  std::string recordsFormat{};  // "jsonl" or "csv"; "" decides by the records file's name (".csv")
  std::vector<std::string> dateColumns{};  // CSV records: columns read as dates (YYYY-MM-DD)
  std::string templateFile{};  // "" when not given; else named formulas (TemplateFile.h), evaluated after the rest
  std::vector<std::string> labels{};  // per formula: the template field's name, or "" (filled by the command)
  char csvDelimiter = 0;              // CSV records: ',', ';', '\t' or '|'; 0 detects ';' from the header
  bool decimalComma = false;          // CSV records: numbers written 1.234,56
  std::string dateFormat{};           // CSV records: how date columns are written ("" for YYYY-MM-DD)
};

// The column name of each formula: its template field's name, or the formula itself.
[[nodiscard]] std::vector<std::string> ColumnNames(const EvalOptions& options);

}  // namespace corvane_tool
