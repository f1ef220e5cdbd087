#include "evaluador/PlanReasons.h"

#include "evaluador/Rules.h"

namespace corvane {
namespace {

using Classified = ClassificationNode::Kind;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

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

std::string TipoOf(const Value& node) { return ValorAString(HashGet(node, "tipo")); }

std::string OperandRefusal(const Value& node, const std::string& where) {
  const std::string tipo = TipoOf(node);
  if (tipo == "value") return "";
  if (tipo != "variable") return where + " is computed (a " + tipo + " plan node); only a name or a constant reduces";
  const std::string name = ValorAString(HashGet(node, "nombre"));
  const std::string upper = UpperAscii(name);
  if (name.find('.') == std::string::npos) {
    return where + " " + Quoted(name) + " has no \".\": only qualified names such as OMEMQUERY.iva reduce";
  }
  if (StartsWith(upper, "VAR.") || StartsWith(upper, "SUM.")) {
    return where + " " + Quoted(name) + " is a formula variable; formula variables do not reduce";
  }
  return "";
}

std::string ConditionRefusal(const Value& node) {
  const std::string tipo = TipoOf(node);
  if (tipo == "comparison") {
    std::string r = OperandRefusal(HashGet(node, "left"), "the compared operand");
    if (r.empty()) r = OperandRefusal(HashGet(node, "right"), "the compared operand");
    return r;
  }
  if (tipo == "and") {
    const Value children = HashGet(node, "children");
    if (const Array* list = children.IfArray()) {
      for (const Value& child : *list) {
        if (std::string r = ConditionRefusal(child); !r.empty()) return r;
      }
    }
    return "";
  }
  return "the condition is a " + tipo + " plan node; only comparisons, alone or joined by .AND., reduce";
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

std::string WhyNoAccumulator(const Value& plan) {
  std::string r = ConditionRefusal(HashGet(plan, "condition"));
  if (r.empty()) r = OperandRefusal(HashGet(plan, "true"), "the value if true");
  if (r.empty()) r = OperandRefusal(HashGet(plan, "false"), "the value if false");
  return r.empty() ? "the engine does not reduce it" : r;
}

}  // namespace corvane
