// A formula text through every public way of evaluating it: nothing it holds may crash, hang or leak.
#include "FormulaVariables.h"
#include "evaluador/Lint.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "platform/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static const Value vars = fuzz::FormulaVariables();
  const std::string formula(reinterpret_cast<const char*>(data), size);
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  // An ordering comparison of values without order is the one fault that unwinds; it is expected here.
  try {
    (void)engine->Evaluar(Value(formula), vars);
  } catch (const RuntimeError&) {}
  try {
    (void)engine->EvaluarCondicion(Value(formula), vars);
  } catch (const RuntimeError&) {}
  // The lint reads any text, with and without a sample, and never evaluates it.
  (void)LintFormula(*engine, formula, nullptr);
  (void)LintFormula(*engine, formula, &vars);
  engine->ClearResolvedVariableCache();
  try {
    const Value plan = engine->CompileFormulaPlan(Value(formula));
    (void)engine->EvaluateFormulaPlan(plan, vars);
    const Value accumulator = engine->CompileSimpleAccumulatorPlan(plan);
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, vars);
    (void)engine->EvaluateSimpleAccumulatorValue(accumulator, holds, vars);
    (void)engine->SimpleAccumulatorFalseIsZero(accumulator);
  } catch (const RuntimeError&) {}
  engine->End();
  return 0;
}
