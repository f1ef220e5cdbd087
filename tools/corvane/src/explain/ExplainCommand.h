// `corvane explain`: show how the engine reads a formula and list the likely mistakes.
//
//   corvane explain [--json] [--vars FILE] FORMULA
//   corvane explain [--json] [--vars FILE] --template FILE   (each named formula in turn, under its name)
//
// Prints the classification tree level by level, whether the formula has a compiled plan (and the part that
// prevents one), whether an IF shape reduces to a simple accumulator, and the likely mistakes with their line
// and column (FormulaExplanation.h). Exit code 0 when there are no likely mistakes, 3 when there are, 2 for
// bad usage or an unreadable variables file.
#pragma once

#include <iosfwd>
#include <string>

#include "explain/FormulaExplanation.h"

namespace corvane_tool {

struct ExplainOptions {
  bool json = false;
  std::string varsFile;      // "" when not given; "-" for the standard input
  std::string formula;       // "" when a template is given instead
  std::string templateFile;  // "" when not given; else every named formula of the template is explained
};

[[nodiscard]] int RunExplain(const ExplainOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// The explanation as readable text, and as one JSON document (one line).
[[nodiscard]] std::string ExplanationText(const FormulaExplanation& explanation);
[[nodiscard]] std::string ExplanationJson(const FormulaExplanation& explanation);

}  // namespace corvane_tool
