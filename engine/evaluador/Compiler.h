// The compiler: a formula text into the compiled form that one evaluator runs (CompiledEvaluator.cpp), under one
// of three policies.
//
//   Plan  the plan report code holds (CompileFormulaPlan): literals and constants fixed when it is built,
//         conditions judged by plan truthiness, every part built as it stands in its parent. Every part must have
//         a plan, or the formula has none; the compiler then names the part that has none, and why.
//   Form  a formula without plan, compiled as EvaluarFormula walks it: every part taken as EvaluarFormula takes a
//         text of its own (trimmed, outer parentheses removed, the empty text answering the empty text), a part
//         that has a plan is that plan one level down, conditions judged as condition texts, IF, IIF and COND
//         with other than three arguments failing as the walk fails them, "-", "*" and "/" arithmetic nodes.
//   Walk  as Form, but no part uses a plan: the direct walk, the reference plans and forms are compared against.
//
//   corvane::PlanRefusal why = corvane::Compiler::WhyNoPlan(engine, "2 * TOTAL");
//   why.reason;  // "subtraction, multiplication and division are evaluated without a plan"
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "evaluador/CompiledForm.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

enum class CompilePolicy : std::uint8_t { Plan, Form, Walk };

// Why a text has no plan: the part that has none and the reason in plain English. The part is copied: the text
// compiled need not outlive it.
struct PlanRefusal {
  std::string part;
  std::string reason;
};

// A friend of the engine: it holds the texts it compiles in the engine's caches and reads the plan cache for
// the parts that have a plan.
class Compiler {
 public:
  // The plan of a text as compiled nodes; nullptr when the text has no plan, `refusal` (when given) then saying
  // which part has none and why. The plan's nodes point into the engine's held copy of the text.
  static std::shared_ptr<const CompiledPlan> Plan(TEvaluadorFormulas& engine, std::string_view text,
                                                  PlanRefusal* refusal = nullptr);
  // The compiled form of a stripped text without plan (Form) or of the direct walk (Walk). `text` lies inside
  // `source`, which the form keeps: its nodes point into it long after the caller's text is gone.
  static std::shared_ptr<const CompiledPlan> Form(TEvaluadorFormulas& engine, std::shared_ptr<const std::string> source,
                                                  std::string_view text, CompilePolicy policy);
  // Why a text has no plan; the empty reason when it has one.
  static PlanRefusal WhyNoPlan(TEvaluadorFormulas& engine, std::string_view text);

 private:
  Compiler(TEvaluadorFormulas& engine, CompilePolicy policy, const std::string* source)
      : engine_(engine), policy_(policy), source_(source), noVariables_(Value::NewHash()) {}

  [[nodiscard]] bool Planning() const { return policy_ == CompilePolicy::Plan; }

  // Plan: the node of a text as it stands in its parent; Form and Walk: of a stripped text evaluated without
  // plan. `depth` counts levels below the formula's root, so the same text always compiles alike.
  std::optional<CompiledNode> Node(std::string_view text, int depth);
  // Form, Walk: a part as EvaluarFormula would evaluate it on its own.
  CompiledNode Part(std::string_view part, int depth);
  // A part one level down: built as it stands (Plan) or taken as a text of its own (Form, Walk).
  std::optional<CompiledNode> Child(std::string_view text, int depth);
  // A condition one level down: built (Plan), or settled by its words when it is empty or one (Form, Walk).
  std::optional<CompiledNode> Condition(std::string_view text, int depth);

  std::optional<CompiledNode> Leaf(const ClassificationNode& c, std::string_view text);
  std::optional<CompiledNode> Comparison(CompiledNode node, const ClassificationNode& c, int depth);
  std::optional<CompiledNode> Conditions(CompiledNode node, NodeKind kind, std::span<const std::string_view> texts,
                                         int depth);
  std::optional<CompiledNode> Operands(CompiledNode node, NodeKind kind, std::span<const std::string_view> texts,
                                       int depth);
  std::optional<CompiledNode> Arithmetic(CompiledNode node, const ClassificationNode& c, int depth);
  std::optional<CompiledNode> Call(CompiledNode node, const ClassificationNodePtr& c, std::string_view text, int depth);
  std::optional<CompiledNode> Choice(CompiledNode node, const ClassificationNode& c, std::string_view text, int depth);

  // Plan: no plan, for the reason given, the part named (the first refusal met is the deepest along the first
  // failing branch, since every part is built in order and a refusal ends the build).
  std::nullopt_t Refuse(std::string_view part, std::string reason);

  TEvaluadorFormulas& engine_;
  CompilePolicy policy_;
  const std::string* source_;  // Form, Walk: the text the form holds
  Value noVariables_;
  std::optional<PlanRefusal> refusal_;
};

}  // namespace corvane
