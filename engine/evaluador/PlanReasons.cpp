#include "evaluador/PlanReasons.h"

#include "evaluador/Accumulators.h"
#include "evaluador/Rules.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;


// A parenthesised group is built as it stands in its parent, so it is the group that has no plan.
bool IsParenthesisedGroup(const OutlineNode& node) {
  const std::string_view raw = TrimView(node.rawText);
  return !raw.empty() && raw.front() == '(' && raw != node.text && node.rawOffset != std::string::npos;
}

std::string NoPlanReason(const OutlineNode& node) {
  if (IsParenthesisedGroup(node)) return "a group in its own parentheses inside a larger formula has no plan";
  if (!node.node) return "no plan";
  const ClassificationNode& c = *node.node;
  if (c.kind == Classified::Arithmetic) return "subtraction, multiplication and division are evaluated without a plan";
  if (c.kind == Classified::Call && rules::RouteOfCall(c.key, c.name) == rules::CallRoute::Choice) {
    return c.name + " with " + std::to_string(c.arguments.size()) +
           " arguments: only a choice with exactly three arguments has a plan";
  }
  if (c.kind == Classified::Leaf) {
    if (!node.text.empty() && node.text.front() == '@') return "an \"@\" reference has no plan";
    return "this operand is neither a literal, a condition word, a constant nor a name";
  }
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
      if (!engine.BuildExecutablePlan(child.rawText).IsHash()) {
        blocker = &child;
        descended = true;
        break;
      }
    }
  }
  PlanBlocker b;
  const bool group = IsParenthesisedGroup(*blocker);
  b.text = group ? Trim(blocker->rawText) : blocker->text;
  b.offset = group ? blocker->rawOffset + (blocker->rawText.size() - TrimView(blocker->rawText).size())
                   : blocker->offset;
  b.reason = NoPlanReason(*blocker);
  return b;
}

std::string WhyNoAccumulator(const Value& plan) { return ReduceToAccumulator(plan).refusal; }

}  // namespace corvane
