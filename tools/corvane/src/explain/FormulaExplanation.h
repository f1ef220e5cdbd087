// How the engine reads one formula: the classification tree level by level, whether the formula has a
// compiled plan (and which part prevents one), whether an IF shape reduces to a simple accumulator, and
// the likely mistakes that can be seen without data.
//
// Everything is asked of a real engine (its outline and lint, BuildExecutablePlan, CompileFormulaPlan,
// CompileSimpleAccumulatorPlan, EsFuncionInternaMotor, the function catalogue), so the explanation shows
// the engine as it is rather than a second reading of the language.
//
//   auto engine = TEvaluadorFormulas::New(); engine->Create();
//   FormulaExplanation e = ExplainFormula(*engine, "IF(TOTAL > 1000, \"VIP\", \"Normal\")", nullptr);
//   e.plan.compiled;   // true: an `if` plan
//
// The walk is bounded by the engine's outline (kMaxOutlineDepth levels, kMaxOutlineNodes nodes), so a huge
// formula is explained in bounded time; `complete` tells whether the whole tree was shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "evaluador/FormulaOutline.h"
#include "evaluador/Lint.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane_tool {

inline constexpr std::size_t kMaxMistakes = corvane::kMaxDiagnostics;
using corvane::PositionIn;
using corvane::TextPosition;

// One level of the classification: a text the evaluator classifies and the node it gets.
struct ExplainNode {
  std::string role;     // "formula", "part 2", "left", "argument 1", "negated", ...
  std::string rawText;  // the part as its parent holds it (what the plan builder builds)
  std::string text;     // as the evaluator classifies it: trimmed, redundant outer parentheses removed
  std::size_t offset = std::string::npos;     // byte offset of `text` in the formula
  std::size_t rawOffset = std::string::npos;  // byte offset of `rawText`
  corvane::ClassificationNodePtr node;
  std::string leaf;    // for leaves: what the leaf is ("a name", "a number", "an invalid expression", ...)
  std::string detail;  // for inner nodes: operator, name, argument count and route of a call
  std::vector<ExplainNode> children;
  bool cut = false;  // the walk stopped here (depth or size bound)
};

struct PlanExplanation {
  bool compiled = false;
  std::string tipo;         // the plan root's tipo when compiled
  std::string blockerText;  // when not compiled: the part that prevents a plan
  std::size_t blockerOffset = std::string::npos;
  std::string reason;  // why that part has no plan
};

struct AccumulatorExplanation {
  bool applicable = false;  // the formula has an `if` plan
  bool reduces = false;
  corvane::Value accumulator;  // the simple accumulator when it reduces
  bool falseIsZero = false;
  std::string reason;  // why it does not reduce, or why it does not apply
};

struct FormulaExplanation {
  std::string formula;
  ExplainNode root;
  bool complete = true;
  PlanExplanation plan;
  AccumulatorExplanation accumulator;
  std::vector<corvane::Diagnostic> mistakes;  // the engine's lint, in text order; at most kMaxMistakes
  std::size_t mistakesNotShown = 0;
};

// `variables` is the sample variable hash (--vars), or nullptr when none was given; only then are names
// that the sample lacks listed as mistakes.
[[nodiscard]] FormulaExplanation ExplainFormula(corvane::TEvaluadorFormulas& engine, const std::string& formula,
                                                const corvane::Value* variables);

}  // namespace corvane_tool
