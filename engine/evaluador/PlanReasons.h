// Why a formula has no compiled plan, and why a plan does not reduce to a simple accumulator, in plain English
// for the people who write the formulas. Asked of the engine's own compiler and accumulator reduction, so that
// the tool and the workbench say what the engine does.
//
//   corvane::PlanBlocker b = corvane::WhyNoPlan(engine, corvane::OutlineFormula(engine, "2 * TOTAL", nullptr));
//   b.reason;  // "subtraction, multiplication and division are evaluated without a plan"
#pragma once

#include <cstddef>
#include <string>

#include "evaluador/FormulaOutline.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane {

struct PlanBlocker {
  std::string text;                        // the part that prevents a plan, as the formula writes it
  std::size_t offset = std::string::npos;  // its byte offset in the formula
  std::string reason;
};

// For a formula without a plan: the deepest part, along the first failing branch, that has no plan although every
// part of it has one.
[[nodiscard]] PlanBlocker WhyNoPlan(TEvaluadorFormulas& engine, const FormulaOutline& outline);

// For an `if` plan that CompileSimpleAccumulatorPlan does not reduce: the first condition or branch it refuses.
[[nodiscard]] std::string WhyNoAccumulator(const Value& plan);

}  // namespace corvane
