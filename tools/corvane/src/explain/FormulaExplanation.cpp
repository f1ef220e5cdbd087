#include "explain/FormulaExplanation.h"

#include <algorithm>

#include "evaluador/FunctionCatalogue.h"
#include "evaluador/PlanReasons.h"
#include "evaluador/Rules.h"
#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

using corvane::ClassificationNode;
using corvane::TEvaluadorFormulas;
using corvane::Value;
using Classified = ClassificationNode::Kind;

bool IsChoice(const ClassificationNode& node) {
  return corvane::rules::RouteOfCall(node.key, node.name) == corvane::rules::CallRoute::Choice;
}

std::string LeafDescription(corvane::rules::LeafKind kind, std::string_view text) {
  using corvane::rules::LeafKind;
  switch (kind) {
    case LeafKind::Empty: return "the empty text";
    case LeafKind::Literal: return text.front() == '"' || text.front() == '\'' ? "a text literal" : "a number";
    case LeafKind::ConditionWord: return "a condition word (a logical)";
    case LeafKind::Constant: return "a named constant";
    case LeafKind::Variable: return "a variable of the sample";
    case LeafKind::AtReference: return "an \"@\" reference to a VAR. or SUM. formula variable";
    case LeafKind::Call: return "a function call";
    case LeafKind::Name: return "a name, read from the variables";
    case LeafKind::Invalid: return "an invalid expression";
  }
  return "";
}

class Explainer {
 public:
  Explainer(TEvaluadorFormulas& engine, const std::string& formula, const Value* variables)
      : engine_(engine), formula_(formula), variables_(variables) {}

  FormulaExplanation Run() {
    FormulaExplanation e;
    e.formula = formula_;
    const corvane::FormulaOutline outline = corvane::OutlineFormula(engine_, formula_, variables_);
    e.root = Describe(outline.root);
    e.complete = outline.complete;
    e.plan = ExplainPlan(outline);
    e.accumulator = ExplainAccumulator(e.plan);
    corvane::LintReport lint = corvane::LintFormula(engine_, formula_, variables_);
    e.mistakes = std::move(lint.diagnostics);
    e.mistakesNotShown = lint.notShown;
    return e;
  }

 private:
  // The outline's node with what the explanation says of it.
  ExplainNode Describe(const corvane::OutlineNode& part) {
    ExplainNode node;
    node.role = part.role;
    node.rawText = part.rawText;
    node.text = part.text;
    node.offset = part.offset;
    node.rawOffset = part.rawOffset;
    node.node = part.node;
    node.cut = part.cut;
    if (part.IsLeaf()) {
      node.leaf = LeafDescription(part.leaf, node.text);
    } else if (node.node) {
      node.detail = DetailOf(node);
    }
    for (const corvane::OutlineNode& child : part.children) node.children.push_back(Describe(child));
    return node;
  }

  std::string DetailOf(const ExplainNode& node) const {
    const ClassificationNode& c = *node.node;
    switch (c.kind) {
      case Classified::Not: return "negation: true when the negated part is not";
      case Classified::Or: return std::to_string(c.parts.size()) + " parts joined by .OR.";
      case Classified::And: return std::to_string(c.parts.size()) + " parts joined by .AND.";
      case Classified::Comparison: return "comparison " + std::string(c.comparison.op);
      case Classified::Sum:
        return std::to_string(c.parts.size()) +
               " parts joined by \"+\": their sum when every part is a number, else their concatenation";
      case Classified::Arithmetic: {
        std::string ops;
        for (std::size_t i = 1; i < c.pairs.size(); ++i) ops += std::string(ops.empty() ? "" : " ") + c.pairs[i].op;
        return std::to_string(c.pairs.size()) + " operands, left to right: " + ops;
      }
      case Classified::Call: return CallDetail(c);
      case Classified::Literal:
      case Classified::Leaf: break;
    }
    return "";
  }

  std::string CallDetail(const ClassificationNode& c) const {
    const std::string count =
        std::to_string(c.arguments.size()) + (c.arguments.size() == 1 ? " argument" : " arguments");
    const corvane::FunctionFacts* facts = corvane::FindFunctionFacts(c.key);
    if (IsChoice(c)) return c.name + ", " + count + ": a choice (IF, IIF and Cond alike)";
    if (corvane::rules::RouteOfCall(c.key, c.name) == corvane::rules::CallRoute::EngineInternal) {
      return c.name + ", " + count +
             ": report-context function answered by the engine "
             "(it receives its argument texts unevaluated)";
    }
    if (facts != nullptr) return c.name + ", " + count + ": library function " + std::string(facts->name);
    const corvane::TFuncFormulas* library = engine_.oFuncFormulas.get();
    if (library != nullptr && library->IsHostFunction(c.key)) return c.name + ", " + count + ": host function";
    return c.name + ", " + count + ": unknown function";
  }

  // ---- Plan and accumulator ---------------------------------------------------------------------------------

  PlanExplanation ExplainPlan(const corvane::FormulaOutline& outline) {
    PlanExplanation p;
    const Value plan = engine_.CompileFormulaPlan(Value(formula_));
    if (plan.IsHash()) {
      p.compiled = true;
      p.tipo = corvane::ValorAString(corvane::HashGet(plan, "tipo"));
      plan_ = plan;
      return p;
    }
    const corvane::PlanBlocker blocker = corvane::WhyNoPlan(engine_, outline);
    p.blockerText = blocker.text;
    p.blockerOffset = blocker.offset;
    p.reason = blocker.reason;
    return p;
  }

  AccumulatorExplanation ExplainAccumulator(const PlanExplanation& plan) {
    AccumulatorExplanation a;
    if (!plan.compiled) {
      a.reason = "the formula has no plan, so it cannot reduce to a simple accumulator";
      return a;
    }
    if (plan.tipo != "if") {
      a.reason = "only an IF(condition, value, otherwise) plan reduces to a simple accumulator";
      return a;
    }
    a.applicable = true;
    const Value accumulator = engine_.CompileSimpleAccumulatorPlan(plan_);
    if (accumulator.IsArray()) {
      a.reduces = true;
      a.accumulator = accumulator;
      a.falseIsZero = engine_.SimpleAccumulatorFalseIsZero(accumulator);
      return a;
    }
    a.reason = corvane::WhyNoAccumulator(plan_);
    return a;
  }

  TEvaluadorFormulas& engine_;
  const std::string& formula_;
  const Value* variables_;
  Value plan_;
};

}  // namespace

FormulaExplanation ExplainFormula(TEvaluadorFormulas& engine, const std::string& formula, const Value* variables) {
  return Explainer(engine, formula, variables).Run();
}

}  // namespace corvane_tool
