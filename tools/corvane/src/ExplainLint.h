// Likely mistakes that `corvane explain` finds beside those of FormulaExplanation: each is a formula the
// engine evaluates without complaint but not as its author meant.
//
//   - a function called with fewer arguments than it needs, or more than it takes (the rest are ignored);
//   - a number written with a decimal comma ("1,5" reads as 1);
//   - a quotient that feeds further arithmetic, where it is used at two decimals (1000 * (5.5 / 100) is 60);
//   - a Sum or GroupChanged over an expression that no record can change.
//
// The lint reads the explained tree only; it evaluates nothing.
#pragma once

#include "FormulaExplanation.h"

namespace corvane_tool {

// Adds the lint's mistakes to `explanation.mistakes`, keeping text order and the kMaxMistakes bound.
void LintExplanation(FormulaExplanation& explanation);

}  // namespace corvane_tool
