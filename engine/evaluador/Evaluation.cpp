// The public evaluation operations and the route of every formula text.
//
// EvaluarFormula runs a compiled form: the formula's plan when it has one, otherwise the compiled form of its
// walk (Compiler.h), both made once per text and kept in the plan cache. Every failure is an error value
// recorded as the last error; the one fault that unwinds is an ordering comparison of values that have no
// order. Each nesting level counts, and a formula that goes deeper than kMaxNestingDepth anywhere answers the
// invalid-expression error value for the whole formula, so no nesting of parentheses, calls, negations or
// formula variables can exhaust the stack, and none answers a normal-looking value after being cut off.
#include <span>

#include "evaluador/CompiledForm.h"
#include "evaluador/Compiler.h"
#include "evaluador/Routes.h"
#include "evaluador/Rules.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

constexpr std::string_view kFalseConditionReason = "condicion falsa";
constexpr std::string_view kInvalidConditionReason = "condicion no valida";

}  // namespace

// A condition given as its text form (the caller's text, or a part of a formula).
rules::ConditionOutcome TEvaluadorFormulas::ConditionOfText(std::string_view source, const Value& variables) {
  if (const std::optional<bool> word = rules::ConditionTextShortcut(source)) return {*word, false};
  // The evaluation trims the text itself, so the condition goes as it came.
  return rules::JudgeConditionValue(EvaluateFormulaText(source, variables));
}

// A logical condition becomes "1" or "": false thus counts as no condition at all.
rules::ConditionOutcome TEvaluadorFormulas::ConditionOf(const Value& condicion, const Value& variables) {
  if (const std::string* text = condicion.IfText()) return ConditionOfText(*text, variables);
  return ConditionOfText(ValorAString(condicion), variables);
}

Value TEvaluadorFormulas::Evaluar(const Value& formula, const Value& variables) {
  ResetLastError();
  return EvaluarFormula(formula, variables);
}

std::string TEvaluadorFormulas::EvaluarTexto(const Value& formula, const Value& variables) {
  return ResolverTexto(formula, variables);
}

Value EngineRoutes::EvaluateWithoutPlans(TEvaluadorFormulas& engine, const Value& formula, const Value& variables) {
  const bool previous = std::exchange(engine.plansEnabled_, false);
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{engine.plansEnabled_, previous};
  return engine.EvaluarFormula(formula, variables);
}

std::string TEvaluadorFormulas::ResolverTexto(const Value& formula, const Value& variables) {
  return ValorATexto(EvaluarFormula(formula, variables));
}

Value TEvaluadorFormulas::EvaluarFormula(const Value& formula, const Value& variablesArg) {
  if (const std::string* source = formula.IfText()) return EvaluateFormulaText(*source, variablesArg);
  return EvaluateFormulaText(ValorAString(formula), variablesArg);
}

// Per record a formula costs the stripping (a scan that stops at once unless the text is wrapped in
// parentheses), one cache lookup by a view of the text and the run of its compiled form: no text is copied.
Value TEvaluadorFormulas::EvaluateFormulaText(std::string_view source, const Value& variablesArg) {
  const Value& variables = VariablesOrEmpty(variablesArg);
  const std::string_view text = scanner::FormulaKeyText(source);
  if (text.empty()) return Value("");
  const OutermostScope outermost(*this);
  Value result = RunFormulaText(text, variables);
  if (outermost.CutOff()) return ErrorValue(Value(outermost.CutOffText(text)));
  return result;
}

Value TEvaluadorFormulas::RunFormulaText(std::string_view text, const Value& variables) {
  if (!plansEnabled_) {
    // The direct walk: compiled afresh without any plan, the reference the other routes are compared with.
    auto [holder, held] = HoldText(text);
    const FormulaCaches::TextPin pin(formulaCaches_, holder);
    const std::shared_ptr<const CompiledPlan> walk = Compiler::Form(*this, holder, held, CompilePolicy::Walk);
    return RunCompiled(*this, *walk, variables);
  }
  if (const RecentForms::Entry* recent = recentForms_.Find(text)) {
    // The entry may be replaced while its form runs (a part evaluated by text): the form is held here.
    const std::shared_ptr<const CompiledPlan> form = recent->form;
    return recent->planned ? RunTextPlan(text, *form, variables) : RunCompiled(*this, *form, variables);
  }
  // The form run below outlives its entry should the evaluation evict it.
  FormulaCaches::RunScope run(formulaCaches_);
  FormulaCaches::PlanSlot& slot = CachedPlanEntry(text);
  if (slot.HasPlan()) {
    run.Runs(*slot.form);
    const auto plan = std::static_pointer_cast<const CompiledPlan>(slot.form);
    RememberForm(text, plan, true);
    return RunTextPlan(text, *plan, variables);
  }
  const CompiledPlan& form = CachedCompiledForm(slot, text, run);
  // Building the form may have evicted `slot`: the entry is looked up afresh, and only a form the caches keep
  // is remembered.
  if (const FormulaCaches::PlanSlot* kept = formulaCaches_.FindPlanSlot(text);
      kept != nullptr && kept->form.get() == &form) {
    RememberForm(text, std::static_pointer_cast<const CompiledPlan>(kept->form), false);
  }
  return RunCompiled(*this, form, variables);
}

// A plan runs one level below the formula, as a part's plan runs below its part.
Value TEvaluadorFormulas::RunTextPlan(std::string_view text, const CompiledPlan& plan, const Value& variables) {
  DepthGuard guard(*this);
  if (guard.Exceeded()) return ErrorValue(Value(rules::InvalidExpressionText(text)));
  return RunCompiled(*this, plan, variables);
}

// Only a text that is its form's own text is remembered: a text found by its address must be that text.
void TEvaluadorFormulas::RememberForm(std::string_view text, std::shared_ptr<const CompiledPlan> form, bool planned) {
  if (form != nullptr && form->text.size() == text.size()) recentForms_.Remember(text, std::move(form), planned);
}

Value TEvaluadorFormulas::CallLibrary(std::string_view name, std::span<const Value> args) {
  if (oFuncFormulas == nullptr) return ErrorValue(Value(rules::NotImplementedText(name)));
  if (stop_ != WorkStop::None) return StoppedValue(name);
  Value result = oFuncFormulas->Ejecutar(name, args);
  ChargeLibraryWork(args, result);
  if (rules::IsLibraryRejection(result)) return ErrorValue(result);
  return result;
}

Value TEvaluadorFormulas::EvaluarCondicion(const Value& condicion, const Value& variables) {
  const rules::ConditionOutcome r = ConditionOf(condicion, variables);
  Value result = Value::NewHash();
  result.HashRef()->Reserve(2);
  result.HashRef()->Set("lVisible", Value(r.holds));
  result.HashRef()->Set("cMotivo", Value(r.holds     ? std::string_view()
                                         : r.invalid ? kInvalidConditionReason
                                                     : kFalseConditionReason));
  return result;
}

bool TEvaluadorFormulas::CumpleCondicion(const Value& condicion, const Value& variables) {
  return ConditionOf(condicion, variables).holds;
}

std::optional<bool> TEvaluadorFormulas::ValorBooleanoCondicion(std::string_view text) {
  return rules::ConditionWord(text);
}

bool TEvaluadorFormulas::CompararValores(const Value& left, std::string_view op, const Value& right) {
  return rules::Compare(left, rules::ParseCompareOp(op), right);
}

Value TEvaluadorFormulas::ResolverIf(std::string_view formula, std::span<const std::string_view> argumentos,
                                     const Value& variables) {
  return ResolverIIf(formula, argumentos, variables);
}

// IF, IIF and Cond share this, including the "IIf" of the error value. Only the chosen branch is evaluated.
Value TEvaluadorFormulas::ResolverIIf(std::string_view formula, std::span<const std::string_view> argumentos,
                                      const Value& variables) {
  const auto invalid = [&] { return ErrorValue(Value(rules::InvalidChoiceText(formula))); };
  if (argumentos.size() != 3) return invalid();
  const rules::ConditionOutcome condition = ConditionOfText(argumentos[0], variables);
  if (condition.invalid) return invalid();
  return EvaluateFormulaText(argumentos[condition.holds ? 1 : 2], variables);
}

// Left to right over the pairs; a failing step names its own operand text.
Value TEvaluadorFormulas::EvaluarOperacionAritmetica(std::span<const ArithmeticPart> pares, const Value& variables) {
  if (pares.empty()) return Value();
  Value running = EvaluateFormulaText(pares.front().operand, variables);
  for (std::size_t k = 1; k < pares.size(); ++k) {
    const Value operand = EvaluateFormulaText(pares[k].operand, variables);
    std::optional<Value> next = rules::ArithmeticStep(running, pares[k].op, operand, oFuncFormulas.get());
    if (!next) return ErrorValue(Value(rules::InvalidExpressionText(pares[k].operand)));
    running = std::move(*next);
  }
  return rules::ArithmeticResult(std::move(running));
}

}  // namespace corvane
