// Embedding the engine: evaluate a formula with variables, then evaluate a conditional total per record
// through a held plan and its simple accumulator.
#include <cstdio>

#include "evaluador/TEvaluadorFormulas.h"

using corvane::Value;

int main() {
  auto engine = corvane::TEvaluadorFormulas::New();
  engine->Create();

  Value vars = Value::NewHash();
  vars.HashRef()->Set("TOTAL", Value::Number(1234.56, 2));
  vars.HashRef()->Set("CLIENTE", Value("Dulces Tarvino"));
  const Value label = engine->EvaluarFormula("IF(TOTAL > 1000, \"VIP\", \"Normal\")", vars);
  std::printf("label: %s\n", corvane::ValorAString(label).c_str());

  // A conditional total: compile once, evaluate per record.
  const Value plan = engine->CompileFormulaPlan("IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)");
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(plan);
  const double records[][2] = {{21, 100.5}, {10, 50}, {21, 25.25}};
  double viaPlan = 0;
  double viaAccumulator = 0;
  for (const auto& record : records) {
    Value row = Value::NewHash();
    row.HashRef()->Set("OMEMQUERY.IVA", Value::Number(record[0]));
    row.HashRef()->Set("OMEMQUERY.BASE", Value::Number(record[1], 2));
    const Value planned = engine->EvaluateFormulaPlan(plan, row);
    if (planned.IsNumber()) viaPlan += planned.Number();
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, row);
    if (holds || !engine->SimpleAccumulatorFalseIsZero(accumulator)) {
      const Value v = engine->EvaluateSimpleAccumulatorValue(accumulator, holds, row);
      if (v.IsNumber()) viaAccumulator += v.Number();
    }
  }
  std::printf("total via plan: %.2f, via accumulator: %.2f\n", viaPlan, viaAccumulator);
  engine->End();
  const bool ok = corvane::ValorAString(label) == "VIP" && viaPlan == 125.75 && viaAccumulator == 125.75;
  return ok ? 0 : 1;
}
