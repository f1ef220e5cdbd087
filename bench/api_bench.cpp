// The host API's record loop against the specified class with held plans, and host functions against a
// library function of the same arity.
//
// Every evaluation sees a record that differs from the previous one: the values cycle through
// kCycledRecords precomputed rows. Each benchmark sums what it evaluates and checks the sum against the
// same loop's expected total, so no route can skip work.
//
//   ./build/release/bench/corvane_bench --benchmark_filter='Api' --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "RecordFixture.h"
#include "corvane/corvane.hpp"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

// Formulas that have a plan, so that the specified class can hold one for each: a condition choosing a
// field, a concatenation with a call, and a comparison.
const char* const kPlannedFormulas[] = {
    "IF(OMEMQUERY.IVA == 21, OMEMQUERY.BASE, 0)",
    "OMEMQUERY.SERIEALB + \"/\" + Str(OMEMQUERY.NUMALB, 6)",
    "OMEMQUERY.CANTIDAD > 2",
};
const char* const kFields[] = {"OMEMQUERY.IVA", "OMEMQUERY.BASE", "OMEMQUERY.SERIEALB", "OMEMQUERY.NUMALB",
                               "OMEMQUERY.CANTIDAD"};

struct Row {
  Value iva, base, serie, numero, cantidad;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < kCycledRecords; ++i) {
    rows.push_back(Row{Value(i % 3 == 0 ? 21 : 10), Value::Number(10.0 + static_cast<double>(i) * 0.25, 2),
                       Value(i % 2 == 0 ? "07" : "08"), Value(static_cast<int>(22000 + i)),
                       Value(static_cast<int>(i % 5))});
  }
  return rows;
}

// A cheap fingerprint of a result, the same for both routes.
double Fingerprint(const Value& v) {
  if (v.IsNumber()) return v.Number();
  if (v.IsLogical()) return v.Logical() ? 1 : 0;
  return static_cast<double>(ValorAString(v).size());
}

double ExpectedTotal(const std::vector<Row>& rows, std::size_t evaluations) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  double total = 0;
  for (std::size_t n = 0; n < evaluations; ++n) {
    const Row& r = rows[n & (kCycledRecords - 1)];
    Value vars = Value::NewHash();
    const Value values[] = {r.iva, r.base, r.serie, r.numero, r.cantidad};
    for (std::size_t f = 0; f < 5; ++f) vars.HashRef()->Set(kFields[f], values[f]);
    for (const char* formula : kPlannedFormulas) total += Fingerprint(engine->EvaluarFormula(formula, vars));
  }
  return total;
}

// The specified class: one variable hash refilled by name per record, one held plan per formula.
void BM_Api_RecordLoop_SpecifiedHeldPlans(benchmark::State& state) {
  const std::vector<Row> rows = Rows();
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  std::vector<Value> plans;
  for (const char* formula : kPlannedFormulas) plans.push_back(engine->CompileFormulaPlan(formula));
  Value vars = MakeRecord();
  double total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    const Row& r = rows[n++ & (kCycledRecords - 1)];
    Hash& h = *vars.HashRef();
    h.Set(kFields[0], r.iva);
    h.Set(kFields[1], r.base);
    h.Set(kFields[2], r.serie);
    h.Set(kFields[3], r.numero);
    h.Set(kFields[4], r.cantidad);
    for (const Value& plan : plans) {
      engine->ResetLastError();  // to know whether this evaluation failed, as the API tells
      total += Fingerprint(engine->EvaluateFormulaPlan(plan, vars));
    }
  }
  if (total != ExpectedTotal(rows, n)) state.SkipWithError("wrong total");
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Api_RecordLoop_SpecifiedHeldPlans);

// The host API: a Record refilled by position, one Formula per formula, a Result per evaluation.
void BM_Api_RecordLoop_FormulaRecord(benchmark::State& state) {
  const std::vector<Row> rows = Rows();
  Engine engine;
  std::vector<Formula> formulas;
  for (const char* formula : kPlannedFormulas) formulas.push_back(engine.compile(formula));
  // The same twenty-odd fields as the specified route's record, in the same order.
  std::vector<std::string> layout;
  const Value fields = MakeRecord();
  for (const auto& [key, value] : *fields.HashRef()) layout.push_back(key);
  Record record(layout);
  std::size_t at[5];
  for (std::size_t f = 0; f < 5; ++f) at[f] = record.index(kFields[f]);
  double total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    const Row& r = rows[n++ & (kCycledRecords - 1)];
    record.set(at[0], r.iva).set(at[1], r.base).set(at[2], r.serie).set(at[3], r.numero).set(at[4], r.cantidad);
    for (const Formula& formula : formulas) total += Fingerprint(formula.evaluate(record).value());
  }
  if (total != ExpectedTotal(rows, n)) state.SkipWithError("wrong total");
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Api_RecordLoop_FormulaRecord);

// A library function and a host function of the same arity (one), each in a held formula over a changing X.
void HostOrLibrary(benchmark::State& state, const char* text) {
  Engine engine;
  engine.define("HostAbs", 1, [](std::span<const Value> a) {
    return a[0].IsNumber() ? Value::Number(a[0].Number() < 0 ? -a[0].Number() : a[0].Number(), a[0].Num().decimals)
                           : Value("[Funcion HostAbs no valida]");
  });
  const Formula formula = engine.compile(text);
  Record record({"X"});
  std::vector<Value> xs;
  double expected = 0;
  for (std::size_t i = 0; i < kCycledRecords; ++i) {
    const double x = (i % 2 == 0 ? -1.0 : 1.0) * static_cast<double>(i);
    xs.push_back(Value::Number(x));
    expected += x < 0 ? -x : x;
  }
  double total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    record.set(0, xs[n++ & (kCycledRecords - 1)]);
    total += formula.evaluate(record).value().Number();
  }
  if (n % kCycledRecords == 0 && total != expected * static_cast<double>(n / kCycledRecords)) {
    state.SkipWithError("wrong total");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
}
void BM_Api_LibraryFunction(benchmark::State& state) { HostOrLibrary(state, "Abs(X)"); }
void BM_Api_HostFunction(benchmark::State& state) { HostOrLibrary(state, "HostAbs(X)"); }
BENCHMARK(BM_Api_LibraryFunction);
BENCHMARK(BM_Api_HostFunction);

}  // namespace
}  // namespace corvane::bench
