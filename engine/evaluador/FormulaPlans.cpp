// Formula plans as report code sees them: compiled once per text, cached, and evaluated per record.
//
// A plan is handed out as a tree of hashes (`tipo` first, then the node's fields in a fixed order) because
// report code holds it, inspects it and may reduce an IF plan to a simple accumulator. The compiler
// (Compiler.h) attaches the same tree compiled into nodes to the root hash, and EvaluateFormulaPlan runs
// that compiled form with the one evaluator (CompiledEvaluator.cpp). A plan hash made by someone else (or taken
// apart) has no attachment: it is loaded into the same nodes and run by the same evaluator.
#include <optional>
#include <span>
#include <string_view>
#include <typeinfo>

#include "evaluador/CompiledForm.h"
#include "evaluador/Compiler.h"
#include "evaluador/Routes.h"
#include "evaluador/Rules.h"

namespace corvane {
namespace {

// The plan's compiled form, when the engine made this hash. CompiledPlan is final, so comparing the
// dynamic type is enough and cheaper than a general cast.
const CompiledPlan* CompiledPlanOf(const Hash& plan) {
  const HashAttachment* attachment = plan.attachment().get();
  if (attachment == nullptr || typeid(*attachment) != typeid(CompiledPlan)) return nullptr;
  return static_cast<const CompiledPlan*>(attachment);
}

}  // namespace

// ---- Compiling ---------------------------------------------------------------------------------------------

Value TEvaluadorFormulas::CompileFormulaPlan(const Value& formula) {
  std::string formText;
  const std::string* text = formula.IfText();
  if (text == nullptr) text = &(formText = ValorAString(formula));
  const Value& plan = CachedPlan(scanner::FormulaKeyText(*text));
  return plan.IsHash() ? plan : Value();
}

// A text without a plan is remembered as such, so that it is never built twice. The text stays registered
// while its plan is built, so that every part classified meanwhile points into it instead of copying it.
FormulaCaches::PlanSlot& TEvaluadorFormulas::CachedPlanEntry(std::string_view strippedText) {
  if (FormulaCaches::PlanSlot* found = formulaCaches_.FindPlanSlot(strippedText)) return *found;
  auto [holder, key] = HoldText(strippedText);
  const FormulaCaches::TextPin pin(formulaCaches_, holder);
  std::shared_ptr<const CompiledPlan> compiled = Compiler::Plan(*this, key);
  const std::size_t bytes = compiled != nullptr ? CompiledPlanHeapBytes(*compiled) : 0;
  return formulaCaches_.AddPlan(key, std::move(holder), std::move(compiled), bytes);
}

// The plan hash is made only when asked for: evaluation runs the compiled plan, and a chain of thousands of
// operands would otherwise keep a hash per operand that nothing reads.
const Value& TEvaluadorFormulas::CachedPlan(std::string_view strippedText) {
  FormulaCaches::PlanSlot& slot = CachedPlanEntry(strippedText);
  if (!slot.plan.IsNil()) return slot.plan;
  const Value& plan = slot.PlanValue();
  formulaCaches_.Charge(slot, ValueHeapBytes(plan));
  return plan;
}

const Value& FormulaCaches::PlanSlot::PlanValue() const {
  if (plan.IsNil() && form != nullptr) plan = PlanHashOf(std::static_pointer_cast<const CompiledPlan>(form));
  return plan;
}

// The compiled form of a whole formula without plan is made when the formula is first evaluated and kept
// beside the false of its plan entry. The form is named to `run`, which keeps it alive while it runs.
const CompiledPlan& TEvaluadorFormulas::CachedCompiledForm(FormulaCaches::PlanSlot& slot, std::string_view strippedText,
                                                           FormulaCaches::RunScope& run) {
  if (slot.form != nullptr) {
    run.Runs(*slot.form);
    return static_cast<const CompiledPlan&>(*slot.form);
  }
  auto [holder, held] = HoldText(strippedText);
  const FormulaCaches::TextPin pin(formulaCaches_, holder);
  std::shared_ptr<const CompiledPlan> form = Compiler::Form(*this, holder, held, CompilePolicy::Form);
  const CompiledPlan& built = *form;
  run.Runs(built);
  // Building met the caches again and may have evicted the entry: it is looked up afresh.
  if (FormulaCaches::PlanSlot* again = formulaCaches_.FindPlanSlot(strippedText); again != nullptr) {
    const std::size_t bytes = CompiledPlanHeapBytes(built);
    formulaCaches_.AttachForm(*again, std::move(form), bytes);
  } else {
    formulaCaches_.KeepUntilRunEnds(std::move(form));
  }
  return built;
}

std::shared_ptr<const CompiledPlan> TEvaluadorFormulas::HoldFormulaForm(const Value& formula) {
  std::string formText;
  const std::string* text = formula.IfText();
  if (text == nullptr) text = &(formText = ValorAString(formula));
  const std::string_view key = scanner::FormulaKeyText(*text);
  if (key.empty()) return nullptr;
  const FormulaCaches::PlanSlot& slot = CachedPlanEntry(key);
  // The plan, or the form an earlier evaluation of the text kept beside its entry.
  if (slot.form != nullptr) return std::static_pointer_cast<const CompiledPlan>(slot.form);
  auto [holder, held] = HoldText(key);
  const FormulaCaches::TextPin pin(formulaCaches_, holder);
  return Compiler::Form(*this, holder, held, CompilePolicy::Form);
}

// ---- Evaluating ----------------------------------------------------------------------------------------------

Value TEvaluadorFormulas::EvaluateFormulaPlan(const Value& plan, const Value& variables) {
  const Hash* root = plan.IfHash();
  if (root == nullptr) return {};
  if (CompiledPlanOf(*root) == nullptr) return EngineRoutes::EvaluateLoadedPlan(*this, plan, variables);
  // Holding the compiled form keeps it alive even if the evaluation replaces the caller's plan value or the
  // caches evict the plan's entry.
  const auto compiled = std::static_pointer_cast<const CompiledPlan>(root->attachment());
  return RunPlan(*compiled, variables);
}

// The hash form alone, whatever it carries: loaded into nodes and run by the same evaluator.
Value EngineRoutes::EvaluateLoadedPlan(TEvaluadorFormulas& engine, const Value& plan, const Value& variables) {
  const std::shared_ptr<const CompiledPlan> loaded = LoadPlanHash(plan);
  if (loaded == nullptr) return {};
  return engine.RunPlan(*loaded, variables);
}

Value TEvaluadorFormulas::RunPlan(const CompiledPlan& plan, const Value& variables) {
  const OutermostScope outermost(*this);
  Value result = RunCompiled(*this, plan, VariablesOrEmpty(variables));
  if (outermost.CutOff()) return ErrorValue(Value(outermost.CutOffText(plan.text)));
  return result;
}

bool TEvaluadorFormulas::FormulaPlanTruthy(const Value& value) { return rules::PlanTruthy(value); }

}  // namespace corvane
