// `corvane explain` of any formula, with and without a sample: the engine's outline, plan and accumulator
// reasons and lint are bounded, name places inside the formula, and render as text and as JSON that parses.
#include <string>

#include "FormulaVariables.h"
#include "explain/ExplainCommand.h"
#include "explain/FormulaExplanation.h"
#include "formats/JsonInput.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckDiagnostics(const std::string& formula, const std::vector<corvane::Diagnostic>& diagnostics) {
  Require(diagnostics.size() <= corvane::kMaxDiagnostics);
  std::size_t previous = 0;
  for (const corvane::Diagnostic& d : diagnostics) {
    Require(!d.code.empty() && !d.message.empty());
    Require(d.offset <= formula.size() && d.offset >= previous && d.line >= 1 && d.column >= 1);
    const corvane::TextPosition at = corvane::PositionIn(formula, d.offset);
    Require(at.line == d.line && at.column == d.column);
    previous = d.offset;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static auto engine = [] {
    auto made = TEvaluadorFormulas::New();
    made->Create();
    made->SetWorkLimit(200000);  // explaining evaluates nothing; a bound all the same
    return made;
  }();
  static const Value sample = fuzz::FormulaVariables();
  const std::string formula(reinterpret_cast<const char*>(data), size);
  for (const Value* variables : {static_cast<const Value*>(nullptr), &sample}) {
    const corvane_tool::FormulaExplanation explanation = corvane_tool::ExplainFormula(*engine, formula, variables);
    CheckDiagnostics(formula, explanation.mistakes);
    const LintReport lint = LintFormula(*engine, formula, variables);
    CheckDiagnostics(formula, lint.diagnostics);
    Require(!corvane_tool::ExplanationText(explanation).empty());
    Require(corvane_tool::ParseJsonValue(corvane_tool::ExplanationJson(explanation)).ok);
  }
  return 0;
}
