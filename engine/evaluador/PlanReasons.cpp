#include "evaluador/PlanReasons.h"

#include "evaluador/Accumulators.h"
#include "evaluador/Compiler.h"
#include "evaluador/Rules.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;

// A parenthesised group is built as it stands in its parent, so it is the group that has no plan.
bool IsParenthesisedGroup(const OutlineNode& node) {
  const std::string_view raw = TrimView(node.rawText);
  return !raw.empty() && raw.front() == '(' && raw != node.text && node.rawOffset != std::string::npos;
}

// The compiler says why the part has no plan; where it names a part below this one (the outline stopped
// short of it), the outline can only say that some part below has none.
std::string NoPlanReason(TEvaluadorFormulas& engine, const OutlineNode& node, std::string_view compiled) {
  const PlanRefusal refusal = Compiler::WhyNoPlan(engine, compiled);
  const bool atThisPart = !refusal.reason.empty() && refusal.part.size() == compiled.size();
  if (IsParenthesisedGroup(node) && atThisPart) return refusal.reason;
  if (!node.node) return "no plan";
  if (atThisPart) return refusal.reason;
  if (node.cut) return "a part below the explained depth has no plan";
  return "no plan";
}

}  // namespace

PlanBlocker WhyNoPlan(TEvaluadorFormulas& engine, const FormulaOutline& outline) {
  const OutlineNode* blocker = &outline.root;
  for (bool descended = true; descended;) {
    descended = false;
    if (blocker->Is(Classified::Call) && TEvaluadorFormulas::EsFuncionInternaMotor(blocker->node->name)) break;
    for (const OutlineNode& child : blocker->children) {
      if (child.rawText.empty()) continue;  // an empty operand is built into a value
      if (Compiler::Plan(engine, child.rawText) == nullptr) {
        blocker = &child;
        descended = true;
        break;
      }
    }
  }
  PlanBlocker b;
  const bool group = IsParenthesisedGroup(*blocker);
  b.text = group ? Trim(blocker->rawText) : blocker->text;
  b.offset =
      group ? blocker->rawOffset + (blocker->rawText.size() - TrimView(blocker->rawText).size()) : blocker->offset;
  // The root is compiled as the engine compiles a formula, stripped; a part as it stands in its parent.
  b.reason = NoPlanReason(engine, *blocker, blocker == &outline.root ? blocker->text : blocker->rawText);
  return b;
}

std::string WhyNoAccumulator(const Value& plan) { return ReduceToAccumulator(plan).refusal; }

}  // namespace corvane
