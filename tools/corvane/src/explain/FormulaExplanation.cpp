#include "explain/FormulaExplanation.h"

#include <algorithm>

#include "evaluador/Rules.h"
#include "evaluador/FunctionCatalogue.h"
#include "evaluador/PlanReasons.h"
#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

using corvane::ClassificationNode;
using corvane::TEvaluadorFormulas;
using corvane::Value;
using Tipo = ClassificationNode::Tipo;

bool IsChoice(const ClassificationNode& node) {
  return corvane::rules::RouteOfCall(node.clave, node.funcion) == corvane::rules::CallRoute::Choice;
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
    switch (c.tipo) {
      case Tipo::Not: return "negation: true when the negated part is not";
      case Tipo::Or: return std::to_string(c.partes.size()) + " parts joined by .OR.";
      case Tipo::And: return std::to_string(c.partes.size()) + " parts joined by .AND.";
      case Tipo::Comparacion: return "comparison " + std::string(c.comparacion.op);
      case Tipo::Suma:
        return std::to_string(c.partes.size()) +
               " parts joined by \"+\": their sum when every part is a number, else their concatenation";
      case Tipo::Aritmetica: {
        std::string ops;
        for (std::size_t i = 1; i < c.pares.size(); ++i) ops += std::string(ops.empty() ? "" : " ") + c.pares[i].op;
        return std::to_string(c.pares.size()) + " operands, left to right: " + ops;
      }
      case Tipo::Funcion: return CallDetail(c);
      case Tipo::Literal:
      case Tipo::Argumento: break;
    }
    return "";
  }

  std::string CallDetail(const ClassificationNode& c) const {
    const std::string count = std::to_string(c.argumentos.size()) + (c.argumentos.size() == 1 ? " argument" : " arguments");
    const corvane::FunctionFacts* facts = corvane::FindFunctionFacts(c.clave);
    if (IsChoice(c)) return c.funcion + ", " + count + ": a choice (IF, IIF and Cond alike)";
    if (corvane::rules::RouteOfCall(c.clave, c.funcion) == corvane::rules::CallRoute::EngineInternal) {
      return c.funcion + ", " + count + ": report-context function answered by the engine "
             "(it receives its argument texts unevaluated)";
    }
    if (facts != nullptr) return c.funcion + ", " + count + ": library function " + std::string(facts->name);
    const corvane::TFuncFormulas* library = engine_.oFuncFormulas.get();
    if (library != nullptr && library->IsHostFunction(c.clave)) return c.funcion + ", " + count + ": host function";
    return c.funcion + ", " + count + ": unknown function";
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
