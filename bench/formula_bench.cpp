// Per-record cost of evaluating report formulas, each beside its baseline in the same run: hand-written C++
// over the same hash type, and muparser for the numeric subset.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "RecordFixture.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

constexpr const char* kConditionalTotal = "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)";

// A record's field as the number a muparser user binds: found as the engine finds it, read as a number.
double BoundNumber(const Hash& record, std::string_view field) {
  const Value* value = HashLookup(record, field);
  return value != nullptr && EsNumerico(*value) ? NumericReading(*value).value : 0.0;
}

std::shared_ptr<TEvaluadorFormulas> MakeEngine() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

// The two per-record roads of report code: the formula by its text (cache lookup, then plan or walk), and a
// plan held by the caller.
void EvaluateTextPerRecord(benchmark::State& state, const char* text) {
  auto engine = MakeEngine();
  const Value record = MakeRecord();
  const Value formula(text);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, record));
}

void EvaluateHeldPlanPerRecord(benchmark::State& state, const char* text) {
  auto engine = MakeEngine();
  const Value record = MakeRecord();
  const Value plan = engine->CompileFormulaPlan(Value(text));
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluateFormulaPlan(plan, record));
}

// ---- 1a: a conditional total ---------------------------------------------------------------------------------

void BM_ConditionalTotal_HandWritten(benchmark::State& state) {
  const Value record = MakeRecord();
  const Hash& h = *record.HashRef();
  for (auto _ : state) {
    // The same work the engine must do: find both fields (exact spelling first, then regardless of case),
    // read the rate as a number and compare it, answer the base or 0.
    const Value* iva = HashLookup(h, "OMEMQUERY.iva");
    Value result(0);
    if (iva != nullptr && iva->IsNumber() && NumericReading(*iva).value == 21.0) {
      const Value* base = HashLookup(h, "OMEMQUERY.base");
      result = base ? *base : Value();
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ConditionalTotal_HandWritten);

void BM_ConditionalTotal_EvaluarFormula(benchmark::State& state) { EvaluateTextPerRecord(state, kConditionalTotal); }
BENCHMARK(BM_ConditionalTotal_EvaluarFormula);

void BM_ConditionalTotal_HeldPlan(benchmark::State& state) { EvaluateHeldPlanPerRecord(state, kConditionalTotal); }
BENCHMARK(BM_ConditionalTotal_HeldPlan);

void BM_ConditionalTotal_Accumulator(benchmark::State& state) {
  auto engine = MakeEngine();
  const Value record = MakeRecord();
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(engine->CompileFormulaPlan(Value(kConditionalTotal)));
  for (auto _ : state) {
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, record);
    benchmark::DoNotOptimize(engine->EvaluateSimpleAccumulatorValue(accumulator, holds, record));
  }
}
BENCHMARK(BM_ConditionalTotal_Accumulator);

// muparser evaluates over doubles bound once; this row is its evaluation alone, with the record never read.
void BM_ConditionalTotal_Muparser(benchmark::State& state) {
  double iva = 21;
  double base = 125.5;
  mu::Parser parser;
  parser.DefineVar("OMEMQUERY_iva", &iva);
  parser.DefineVar("OMEMQUERY_base", &base);
  parser.SetExpr("OMEMQUERY_iva==21 ? OMEMQUERY_base : 0");
  for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(BM_ConditionalTotal_Muparser);

// The per-record cost of the same evaluation for a user of muparser: each record's fields are read from the
// record hash (found as the engine finds them) into the bound doubles, then the expression is evaluated.
void BM_ConditionalTotal_MuparserPerRecord(benchmark::State& state) {
  const Value record = MakeRecord();
  const Hash& h = *record.HashRef();
  double iva = 0;
  double base = 0;
  mu::Parser parser;
  parser.DefineVar("OMEMQUERY_iva", &iva);
  parser.DefineVar("OMEMQUERY_base", &base);
  parser.SetExpr("OMEMQUERY_iva==21 ? OMEMQUERY_base : 0");
  for (auto _ : state) {
    iva = BoundNumber(h, "OMEMQUERY.iva");
    base = BoundNumber(h, "OMEMQUERY.base");
    benchmark::DoNotOptimize(parser.Eval());
  }
}
BENCHMARK(BM_ConditionalTotal_MuparserPerRecord);

// ---- 1b, 1c: concatenation and function plans -----------------------------------------------------------------

void BM_ConcatenationPlan(benchmark::State& state) {
  EvaluateHeldPlanPerRecord(state, "OMEM_PUBLICAS.rsocial+\" - \"+OMEM_PUBLICAS.cif");
}
BENCHMARK(BM_ConcatenationPlan);

void BM_ConcatenationHandWritten(benchmark::State& state) {
  const Value record = MakeRecord();
  const Hash& h = *record.HashRef();
  for (auto _ : state) {
    std::string text = ValorATexto(*HashLookup(h, "OMEM_PUBLICAS.rsocial"));
    text += " - ";
    text += ValorATexto(*HashLookup(h, "OMEM_PUBLICAS.cif"));
    benchmark::DoNotOptimize(Value(std::move(text)));
  }
}
BENCHMARK(BM_ConcatenationHandWritten);

void BM_FunctionPlan(benchmark::State& state) {
  EvaluateHeldPlanPerRecord(state, "AllTrim(Transform(TOTAL,\"@E 9,999,999.99\"))");
}
BENCHMARK(BM_FunctionPlan);

// ---- 1d, 1e: a formula without plan, and the detail condition -----------------------------------------------

void BM_ArithmeticWithoutPlan(benchmark::State& state) { EvaluateTextPerRecord(state, "TOTAL*2-1"); }
BENCHMARK(BM_ArithmeticWithoutPlan);

void BM_ArithmeticMuparser(benchmark::State& state) {
  double total = 1234.56;
  mu::Parser parser;
  parser.DefineVar("TOTAL", &total);
  parser.SetExpr("TOTAL*2-1");
  for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(BM_ArithmeticMuparser);

void BM_ArithmeticMuparserPerRecord(benchmark::State& state) {
  const Value record = MakeRecord();
  const Hash& h = *record.HashRef();
  double total = 0;
  mu::Parser parser;
  parser.DefineVar("TOTAL", &total);
  parser.SetExpr("TOTAL*2-1");
  for (auto _ : state) {
    total = BoundNumber(h, "TOTAL");
    benchmark::DoNotOptimize(parser.Eval());
  }
}
BENCHMARK(BM_ArithmeticMuparserPerRecord);

// The same arithmetic by hand: the field looked up, read as a number and combined.
void BM_ArithmeticHandWritten(benchmark::State& state) {
  const Value record = MakeRecord();
  const Hash& h = *record.HashRef();
  for (auto _ : state) {
    const Value* total = HashLookup(h, "TOTAL");
    const double result = total != nullptr && total->IsNumber() ? NumericReading(*total).value * 2 - 1 : 0;
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ArithmeticHandWritten);

// The floor of any formula evaluated by its text: `TOTAL` alone has the cheapest plan there is (one variable),
// so this is the cache lookup by text plus one held-plan evaluation. No arithmetic through `EvaluarFormula`
// can cost less, whatever form it were compiled to.
void BM_EvaluarFormulaFloor(benchmark::State& state) { EvaluateTextPerRecord(state, "TOTAL"); }
BENCHMARK(BM_EvaluarFormulaFloor);

void BM_DetailCondition(benchmark::State& state) {
  auto engine = MakeEngine();
  const Value record = MakeRecord();
  const Value condition(kDetailCondition);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarCondicion(condition, record));
}
BENCHMARK(BM_DetailCondition);

// ---- 2: reading a number through its text form -------------------------------------------------------------

// Amounts as report data hold them: values with two decimals, as read from the database.
std::vector<NumberValue> Amounts() {
  std::vector<NumberValue> amounts;
  for (int i = 0; i < 4096; ++i) amounts.push_back(NumberValue{static_cast<double>(i * 7919 % 1000003) / 100.0, 2});
  return amounts;
}

void BM_NumericReading_Arithmetic(benchmark::State& state) {
  const std::vector<NumberValue> amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(NumericReadingOfNumber(amounts[i++ & 4095]));
}
BENCHMARK(BM_NumericReading_Arithmetic);

void BM_NumericReading_ThroughText(benchmark::State& state) {
  const std::vector<NumberValue> amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(NumericReadingThroughText(amounts[i++ & 4095]));
}
BENCHMARK(BM_NumericReading_ThroughText);

// ---- 3: first-time cost and cache memory -----------------------------------------------------------------------

void BM_FirstTimePlan(benchmark::State& state) {
  auto engine = MakeEngine();
  const int terms = static_cast<int>(state.range(0));
  long long serial = 0;
  for (auto _ : state) {
    std::string formula = "IF(OMEMQUERY.iva==" + std::to_string(serial++) + ",OMEMQUERY.base";
    for (int i = 0; i < terms; ++i) formula += "+OMEMQUERY.dto";
    formula += ",0)";
    benchmark::DoNotOptimize(engine->CompileFormulaPlan(Value(formula)));
  }
}
BENCHMARK(BM_FirstTimePlan)->Arg(0)->Arg(50);

void BM_CacheBytesPerFormula(benchmark::State& state) {
  for (auto _ : state) {
    auto engine = MakeEngine();
    engine->SetFormulaCacheLimit(FormulaCaches::kUnlimited);  // what each formula costs, none forgotten
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 10000; ++i) {
      benchmark::DoNotOptimize(engine->CompileFormulaPlan(Value("IF(OMEMQUERY.iva==" + std::to_string(i) +
                                                                ",OMEMQUERY.base,0)")));
    }
    const std::size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_formula"] = static_cast<double>(after - before) / 10000.0;
  }
}
BENCHMARK(BM_CacheBytesPerFormula)->Iterations(1);

}  // namespace
}  // namespace corvane::bench
