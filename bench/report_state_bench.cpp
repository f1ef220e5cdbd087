// Per-record cost of moving a report run on by one record: the execution state report code sets for every
// record, beside one held-plan evaluation over the same cycled records (the yardstick it is held to), and a
// running sum at record i of a long run, which must not grow with i; and the totals per group over a whole run.
#include <benchmark/benchmark.h>

#include <vector>

#include "RecordFixture.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

constexpr std::size_t kCycledRecords = 1024;

// Records of one layout whose values change from record to record.
std::vector<Value> CycledRecords() {
  std::vector<Value> records;
  records.reserve(kCycledRecords);
  for (std::size_t i = 0; i < kCycledRecords; ++i) {
    Value record = MakeRecord();
    Hash& h = *record.HashRef();
    h.Set("OMEMQUERY.IVA", Value(i % 3 == 0 ? 21 : 10));
    h.Set("OMEMQUERY.BASE", Value::Number(100.0 + double(i) / 4, 2));
    h.Set("OMEMQUERY.CODCLI", Value("C" + std::to_string(i / 7)));
    records.push_back(std::move(record));
  }
  return records;
}

// The state of record i as report code builds it: position, count and both neighbours.
std::vector<Value> CycledStates(const std::vector<Value>& records) {
  std::vector<Value> states;
  states.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    Value state = Value::NewHash();
    Hash& h = *state.HashRef();
    h.Set("nIndiceRegistro", Value::Integer(double(i)));
    h.Set("nTotalRegistros", Value::Integer(double(records.size())));
    h.Set("hRegistroAnterior", i > 0 ? records[i - 1] : Value::NewHash());
    h.Set("hRegistroSiguiente", i + 1 < records.size() ? records[i + 1] : Value::NewHash());
    states.push_back(std::move(state));
  }
  return states;
}

void BM_SetEstadoEjecucion_PerRecord(benchmark::State& state) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const std::vector<Value> records = CycledRecords();
  const std::vector<Value> states = CycledStates(records);
  std::size_t i = 0;
  for (auto _ : state) {
    engine->SetEstadoEjecucion(states[i]);
    i = (i + 1) % states.size();
  }
}
BENCHMARK(BM_SetEstadoEjecucion_PerRecord);

void BM_SetEstadoEjecucion_HeldPlanYardstick(benchmark::State& state) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const std::vector<Value> records = CycledRecords();
  const Value plan = engine->CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)"));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->EvaluateFormulaPlan(plan, records[i]));
    i = (i + 1) % records.size();
  }
}
BENCHMARK(BM_SetEstadoEjecucion_HeldPlanYardstick);

// Sum(OMEMQUERY.BASE) at the last record of a run of n records, the run counted up to there first: the time
// per call stays flat as n grows, where the definition alone would grow with n.
void BM_RunningSumAtRecord(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<Value> cycled = CycledRecords();
  Value records = Value::NewArray();
  for (std::size_t i = 0; i < n; ++i) records.ArrayRef()->push_back(cycled[i % cycled.size()]);
  auto engine = TEvaluadorFormulas::New(Value::NewHash());
  engine->Create();
  engine->hOpciones.HashRef()->Set("aRegistrosDetalleRuntime", records);
  const Value formula("Sum(OMEMQUERY.BASE)");
  const Value& current = cycled[(n - 1) % cycled.size()];
  Value last = Value::NewHash();
  last.HashRef()->Set("nIndiceRegistro", Value::Integer(double(n - 1)));
  engine->SetEstadoEjecucion(last);
  benchmark::DoNotOptimize(engine->EvaluarFormula(formula, current));
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, current));
}
BENCHMARK(BM_RunningSumAtRecord)->Arg(1000)->Arg(100000);

// A whole run of n records asking each record for its customer's running total and whole total: the time per
// record stays flat as n grows, where the definition would grow with the records before (and after) it.
void BM_GroupTotalsOverARun(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<Value> cycled = CycledRecords();
  Value records = Value::NewArray();
  for (std::size_t i = 0; i < n; ++i) records.ArrayRef()->push_back(cycled[i % cycled.size()]);
  auto engine = TEvaluadorFormulas::New(Value::NewHash());
  engine->Create();
  engine->hOpciones.HashRef()->Set("aRegistrosDetalleRuntime", records);
  const Value running("GroupSum(OMEMQUERY.BASE, OMEMQUERY.CODCLI)");
  const Value whole("GroupTotal(OMEMQUERY.BASE, OMEMQUERY.CODCLI)");
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      Value position = Value::NewHash();
      position.HashRef()->Set("nIndiceRegistro", Value::Integer(double(i)));
      engine->SetEstadoEjecucion(position);
      const Value& current = cycled[i % cycled.size()];
      benchmark::DoNotOptimize(engine->EvaluarFormula(running, current));
      benchmark::DoNotOptimize(engine->EvaluarFormula(whole, current));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_GroupTotalsOverARun)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::bench
