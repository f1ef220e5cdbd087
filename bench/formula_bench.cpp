// Per-record cost of evaluating report formulas, each beside its baselines in the same run: hand-written C++
// over the same hash type, and muparser for the numeric subset. The older baselines read fields through the
// engine's own forgiving lookup and numeric reading; the `_Lean` rows beside them find the exact key and read
// the double it holds (LeanBaselines.h), as C++ written without the engine does, and are the fair figure. Per-record
// rows cycle through 1,024 distinct records; their `_SameRecord` twins evaluate one record over and over (the best
// case).
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <malloc.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Interleaved.h"
#include "LeanBaselines.h"
#include "RecordFixture.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

constexpr const char* kConditionalTotal = "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)";
constexpr const char* kConcatenation = "OMEM_PUBLICAS.rsocial+\" - \"+OMEM_PUBLICAS.cif";
constexpr const char* kArithmetic = "TOTAL*2-1";
constexpr const char* kFunction = "AllTrim(Transform(TOTAL,\"@E 9,999,999.99\"))";

// ---- Records -------------------------------------------------------------------------------------------------
//
// Every per-record row is registered twice (RegisterPerRecord): under its own name it cycles through
// kCycledRecords distinct records of one layout, so the values change on every evaluation and no memo of one
// hash holds from one evaluation to the next: the headline figure. The row suffixed `_SameRecord` evaluates
// one record over and over: the best case. Baselines cycle through the same records with the same lookups,
// and every row checks, before its timed loop, that it gives the same outputs as its baseline.

using Records = std::vector<Value>;

const Records& CycledRecords() {
  static const Records records = MakeRecords(kCycledRecords);
  return records;
}

const Records& SameRecord() {
  static const Records records{MakeRecord()};
  return records;
}

// The records in turn; their number is a power of two.
class RecordCycle {
 public:
  explicit RecordCycle(const Records& records) : records_(records), mask_(records.size() - 1) {}
  const Value& Next() { return records_[next_++ & mask_]; }

 private:
  const Records& records_;
  std::size_t mask_;
  std::size_t next_ = 0;
};

using PerRecordRow = void (*)(benchmark::State&, const Records&);

void RegisterPerRecord(const std::string& name, PerRecordRow row) {
  benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) { row(state, CycledRecords()); });
  benchmark::RegisterBenchmark((name + "_SameRecord").c_str(),
                               [row](benchmark::State& state) { row(state, SameRecord()); });
}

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

// ---- The baselines' work, shared by their timed loops and the output checks ----------------------------------

// 1a by hand: find both fields (exact spelling first, then regardless of case), read the rate as a number and
// compare it, answer the base or 0.
Value ConditionalTotalByHand(const Hash& h) {
  const Value* iva = HashLookup(h, "OMEMQUERY.iva");
  if (iva != nullptr && iva->IsNumber() && NumericReading(*iva).value == 21.0) {
    const Value* base = HashLookup(h, "OMEMQUERY.base");
    return base ? *base : Value();
  }
  return Value(0);
}

std::string ConcatenationByHand(const Hash& h) {
  std::string text = ValorATexto(*HashLookup(h, "OMEM_PUBLICAS.rsocial"));
  text += " - ";
  text += ValorATexto(*HashLookup(h, "OMEM_PUBLICAS.cif"));
  return text;
}

double ArithmeticByHand(const Hash& h) {
  const Value* total = HashLookup(h, "TOTAL");
  return total != nullptr && total->IsNumber() ? NumericReading(*total).value * 2 - 1 : 0;
}

// The lean baselines: exact keys (the record's own spelling), the double each number holds.
Value ConditionalTotalLean(const Hash& h) {
  if (NumberField(h, "OMEMQUERY.IVA") != 21.0) return Value(0);
  const Value* base = h.Find("OMEMQUERY.BASE");
  return base ? *base : Value();
}

std::string ConcatenationLean(const Hash& h) {
  std::string text = h.Find("OMEM_PUBLICAS.RSOCIAL")->Text();
  text += " - ";
  text += h.Find("OMEM_PUBLICAS.CIF")->Text();
  return text;
}

double ArithmeticLean(const Hash& h) { return NumberField(h, "TOTAL") * 2 - 1; }

bool DetailConditionLean(const Hash& h) {
  const std::string& stock = h.Find("OMEM_ADEF.9__Inventariable__S_N_T__")->Text();
  const std::string& made = h.Find("OMEM_ADEF.10__Fabricado__S_N_T__")->Text();
  const std::string& controls = h.Find("OMEMQUERY.controls")->Text();
  const std::string& fabri = h.Find("OMEMQUERY.fabri")->Text();
  return (stock == "T" && made == "T") || (controls == stock && fabri == made) || (stock == "T" && made == fabri) ||
         (stock == controls && made == "T");
}

// muparser with the record's fields read into its bound doubles.
class MuparserOverRecords {
 public:
  MuparserOverRecords(const char* expression, std::vector<std::pair<std::string, std::string>> fields)
      : fields_(std::move(fields)), bound_(fields_.size()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) parser_.DefineVar(fields_[i].first, &bound_[i]);
    parser_.SetExpr(expression);
  }
  double Evaluate(const Hash& record) {
    for (std::size_t i = 0; i < fields_.size(); ++i) bound_[i] = BoundNumber(record, fields_[i].second);
    return parser_.Eval();
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;  // muparser name, record field
  std::vector<double> bound_;
  mu::Parser parser_;
};

MuparserOverRecords ConditionalTotalMuparser() {
  return MuparserOverRecords("OMEMQUERY_iva==21 ? OMEMQUERY_base : 0",
                             {{"OMEMQUERY_iva", "OMEMQUERY.iva"}, {"OMEMQUERY_base", "OMEMQUERY.base"}});
}

MuparserOverRecords ArithmeticMuparser() { return MuparserOverRecords("TOTAL*2-1", {{"TOTAL", "TOTAL"}}); }

LeanMuparser ConditionalTotalMuparserLean() {
  return LeanMuparser("OMEMQUERY_iva==21 ? OMEMQUERY_base : 0",
                      {{"OMEMQUERY_iva", "OMEMQUERY.IVA"}, {"OMEMQUERY_base", "OMEMQUERY.BASE"}});
}

LeanMuparser ArithmeticMuparserLean() { return LeanMuparser("TOTAL*2-1", {{"TOTAL", "TOTAL"}}); }

// ---- Output checks (untimed) -----------------------------------------------------------------------------------

// A number shown alike: the engine's text form against the expected number written with the same decimals.
bool SameShownNumber(const Value& value, double expected) {
  if (!EsNumerico(value)) return false;
  return ValorAString(value) == FixedPointTextTrimmed(expected, NumericReading(value).decimals);
}

bool SameValue(const Value& a, const Value& b) { return a.kind() == b.kind() && ValorAString(a) == ValorAString(b); }

// Runs `check` on every record; on the first mismatch the row is skipped with an error instead of timed.
template <typename Check>
bool OutputsAgree(benchmark::State& state, const Records& records, Check check) {
  for (const Value& record : records) {
    if (!check(record)) {
      state.SkipWithError("the row's outputs differ from its baseline's");
      return false;
    }
  }
  return true;
}

// Runs `evaluate` on every record; an error value skips the row instead of timing the error path.
template <typename Evaluate>
bool NoErrorValues(benchmark::State& state, const Records& records, Evaluate evaluate) {
  for (const Value& record : records) {
    if (IsErrorValue(evaluate(record))) {
      state.SkipWithError("the row answers an error value");
      return false;
    }
  }
  return true;
}

bool CheckConditionalTotal(benchmark::State& state, const Records& records,
                           const std::function<Value(const Value&)>& evaluate) {
  return NoErrorValues(state, records, evaluate) && OutputsAgree(state, records, [&](const Value& record) {
           return SameValue(evaluate(record), ConditionalTotalByHand(*record.HashRef()));
         });
}

// ---- 1a: a conditional total ---------------------------------------------------------------------------------

void ConditionalTotalHandWritten(benchmark::State& state, const Records& records) {
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(ConditionalTotalByHand(*cycle.Next().HashRef()));
}

void ConditionalTotalEvaluarFormula(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value formula(kConditionalTotal);
  if (!CheckConditionalTotal(state, records, [&](const Value& r) { return engine->EvaluarFormula(formula, r); })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, cycle.Next()));
}

void ConditionalTotalHeldPlan(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value plan = engine->CompileFormulaPlan(Value(kConditionalTotal));
  if (!CheckConditionalTotal(state, records, [&](const Value& r) { return engine->EvaluateFormulaPlan(plan, r); })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluateFormulaPlan(plan, cycle.Next()));
}

void ConditionalTotalAccumulator(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(engine->CompileFormulaPlan(Value(kConditionalTotal)));
  const auto accumulate = [&](const Value& record) {
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, record);
    return engine->EvaluateSimpleAccumulatorValue(accumulator, holds, record);
  };
  if (!CheckConditionalTotal(state, records, accumulate)) return;
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(accumulate(cycle.Next()));
}

// The per-record cost of the same evaluation for a user of muparser: each record's fields are read from the
// record hash (found as the engine finds them) into the bound doubles, then the expression is evaluated.
void ConditionalTotalMuparserPerRecord(benchmark::State& state, const Records& records) {
  MuparserOverRecords parser = ConditionalTotalMuparser();
  if (!OutputsAgree(state, records, [&](const Value& r) {
        return SameShownNumber(ConditionalTotalByHand(*r.HashRef()), parser.Evaluate(*r.HashRef()));
      })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(parser.Evaluate(*cycle.Next().HashRef()));
}

// muparser evaluates over doubles bound once; this row is its evaluation alone, with no record read at all.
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

// ---- 1b, 1c: concatenation and function plans -----------------------------------------------------------------

void ConcatenationPlan(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value plan = engine->CompileFormulaPlan(Value(kConcatenation));
  if (!NoErrorValues(state, records, [&](const Value& r) { return engine->EvaluateFormulaPlan(plan, r); }) ||
      !OutputsAgree(state, records, [&](const Value& r) {
        return SameValue(engine->EvaluateFormulaPlan(plan, r), Value(ConcatenationByHand(*r.HashRef())));
      })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluateFormulaPlan(plan, cycle.Next()));
}

void ConcatenationHandWritten(benchmark::State& state, const Records& records) {
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(Value(ConcatenationByHand(*cycle.Next().HashRef())));
}

// The same text by hand: the amount formatted with snprintf (LeanBaselines.h), the mask's padding trimmed.
std::string FunctionLean(const Hash& h) {
  std::string text = EuropeanAmount(NumberField(h, "TOTAL"));
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void FunctionLeanRow(benchmark::State& state, const Records& records) {
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(FunctionLean(*cycle.Next().HashRef()));
}

void FunctionPlan(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value plan = engine->CompileFormulaPlan(Value(kFunction));
  if (!OutputsAgree(state, records, [&](const Value& r) {
        return SameValue(engine->EvaluateFormulaPlan(plan, r), Value(FunctionLean(*r.HashRef())));
      })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluateFormulaPlan(plan, cycle.Next()));
}

// ---- 1d, 1e: a formula without plan, and the detail condition -----------------------------------------------

void ArithmeticWithoutPlan(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value formula(kArithmetic);
  if (!OutputsAgree(state, records, [&](const Value& r) {
        return SameShownNumber(engine->EvaluarFormula(formula, r), ArithmeticLean(*r.HashRef()));
      })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, cycle.Next()));
}

// TOTAL*2-1 through EvaluarFormula and through muparser reading the record, timed in alternating batches over
// the cycled records (see Interleaved.h): the ratio counter is the 1d target's, both sides seen at one moment.
void BM_Arithmetic_Interleaved(benchmark::State& state) {
  auto engine = MakeEngine();
  const Value formula(kArithmetic);
  MuparserOverRecords parser = ArithmeticMuparser();
  const Records& records = CycledRecords();
  if (!OutputsAgree(state, records, [&](const Value& r) {
        return SameShownNumber(engine->EvaluarFormula(formula, r), parser.Evaluate(*r.HashRef()));
      })) {
    return;
  }
  TimeInterleaved(
      state, records, [&](const Value& r) { benchmark::DoNotOptimize(engine->EvaluarFormula(formula, r)); },
      [&](const Value& r) { benchmark::DoNotOptimize(parser.Evaluate(*r.HashRef())); });
}
BENCHMARK(BM_Arithmetic_Interleaved);

void BM_ArithmeticMuparser(benchmark::State& state) {
  double total = 1234.56;
  mu::Parser parser;
  parser.DefineVar("TOTAL", &total);
  parser.SetExpr("TOTAL*2-1");
  for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(BM_ArithmeticMuparser);

void ArithmeticMuparserPerRecord(benchmark::State& state, const Records& records) {
  MuparserOverRecords parser = ArithmeticMuparser();
  if (!OutputsAgree(state, records,
                    [&](const Value& r) { return parser.Evaluate(*r.HashRef()) == ArithmeticByHand(*r.HashRef()); })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(parser.Evaluate(*cycle.Next().HashRef()));
}

// The same arithmetic by hand: the field looked up, read as a number and combined.
void ArithmeticHandWritten(benchmark::State& state, const Records& records) {
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(ArithmeticByHand(*cycle.Next().HashRef()));
}

// The floor of any formula evaluated by its text: `TOTAL` alone has the cheapest plan there is (one variable),
// so this is the cache lookup by text plus one held-plan evaluation. No arithmetic through `EvaluarFormula`
// can cost less, whatever form it were compiled to.
void EvaluarFormulaFloor(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value formula("TOTAL");
  if (!NoErrorValues(state, records, [&](const Value& r) { return engine->EvaluarFormula(formula, r); })) return;
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, cycle.Next()));
}

void DetailCondition(benchmark::State& state, const Records& records) {
  auto engine = MakeEngine();
  const Value condition(kDetailCondition);
  if (!NoErrorValues(state, records, [&](const Value& r) { return engine->EvaluarFormula(condition, r); })) return;
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarCondicion(condition, cycle.Next()));
}

// ---- Lean baselines' rows (LeanBaselines.h) ----------------------------------------------------------------

// A lean row: `lean(record hash)` over the cycled records, after checking it against the engine's output for
// the same formula with `same(engine value, lean output)`.
template <typename Lean, typename Same>
void LeanRow(benchmark::State& state, const Records& records, const char* formula, Lean lean, Same same) {
  auto engine = MakeEngine();
  const Value text(formula);
  if (!OutputsAgree(state, records,
                    [&](const Value& r) { return same(engine->EvaluarFormula(text, r), lean(*r.HashRef())); })) {
    return;
  }
  RecordCycle cycle(records);
  for (auto _ : state) benchmark::DoNotOptimize(lean(*cycle.Next().HashRef()));
}

void ConditionalTotalLeanRow(benchmark::State& state, const Records& records) {
  LeanRow(state, records, kConditionalTotal, ConditionalTotalLean, SameValue);
}

void ConditionalTotalMuparserLeanRow(benchmark::State& state, const Records& records) {
  LeanMuparser parser = ConditionalTotalMuparserLean();
  LeanRow(
      state, records, kConditionalTotal, [&](const Hash& h) { return parser.Evaluate(h); }, SameShownNumber);
}

void ConcatenationLeanRow(benchmark::State& state, const Records& records) {
  LeanRow(state, records, kConcatenation, ConcatenationLean,
          [](const Value& v, const std::string& lean) { return SameValue(v, Value(lean)); });
}

void ArithmeticLeanRow(benchmark::State& state, const Records& records) {
  LeanRow(state, records, kArithmetic, ArithmeticLean, SameShownNumber);
}

void ArithmeticMuparserLeanRow(benchmark::State& state, const Records& records) {
  LeanMuparser parser = ArithmeticMuparserLean();
  LeanRow(
      state, records, kArithmetic, [&](const Hash& h) { return parser.Evaluate(h); }, SameShownNumber);
}

void DetailConditionLeanRow(benchmark::State& state, const Records& records) {
  LeanRow(state, records, kDetailCondition, DetailConditionLean,
          [](const Value& v, bool lean) { return v.IsLogical() && v.Logical() == lean; });
}

[[maybe_unused]] const bool kPerRecordRowsRegistered = [] {
  RegisterPerRecord("BM_ConditionalTotal_HandWritten", ConditionalTotalHandWritten);
  RegisterPerRecord("BM_ConditionalTotal_EvaluarFormula", ConditionalTotalEvaluarFormula);
  RegisterPerRecord("BM_ConditionalTotal_HeldPlan", ConditionalTotalHeldPlan);
  RegisterPerRecord("BM_ConditionalTotal_Accumulator", ConditionalTotalAccumulator);
  RegisterPerRecord("BM_ConditionalTotal_MuparserPerRecord", ConditionalTotalMuparserPerRecord);
  RegisterPerRecord("BM_ConcatenationPlan", ConcatenationPlan);
  RegisterPerRecord("BM_ConcatenationHandWritten", ConcatenationHandWritten);
  RegisterPerRecord("BM_FunctionPlan", FunctionPlan);
  RegisterPerRecord("BM_ArithmeticWithoutPlan", ArithmeticWithoutPlan);
  RegisterPerRecord("BM_ArithmeticMuparserPerRecord", ArithmeticMuparserPerRecord);
  RegisterPerRecord("BM_ArithmeticHandWritten", ArithmeticHandWritten);
  RegisterPerRecord("BM_EvaluarFormulaFloor", EvaluarFormulaFloor);
  RegisterPerRecord("BM_DetailCondition", DetailCondition);
  RegisterPerRecord("BM_ConditionalTotal_Lean", ConditionalTotalLeanRow);
  RegisterPerRecord("BM_ConditionalTotal_MuparserLean", ConditionalTotalMuparserLeanRow);
  RegisterPerRecord("BM_Concatenation_Lean", ConcatenationLeanRow);
  RegisterPerRecord("BM_Function_Lean", FunctionLeanRow);
  RegisterPerRecord("BM_Arithmetic_Lean", ArithmeticLeanRow);
  RegisterPerRecord("BM_Arithmetic_MuparserLean", ArithmeticMuparserLeanRow);
  RegisterPerRecord("BM_DetailCondition_Lean", DetailConditionLeanRow);
  return true;
}();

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
      benchmark::DoNotOptimize(
          engine->CompileFormulaPlan(Value("IF(OMEMQUERY.iva==" + std::to_string(i) + ",OMEMQUERY.base,0)")));
    }
    const std::size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_formula"] = static_cast<double>(after - before) / 10000.0;
  }
}
BENCHMARK(BM_CacheBytesPerFormula)->Iterations(1);

// What the caches hold per formula for five common shapes (each <i> a different number, so 2,000 distinct texts
// evaluated once over an invoice record), as the heap counts it (arenas and mapped blocks) and as the caches'
// own estimate does.
void BM_CacheBytesByShape(benchmark::State& state) {
  static const char* const kShapes[] = {
      R"("Name: " + "Smith<i>")",         R"(IF(TOTAL > <i>, "VIP", "Normal"))",
      "Round(QTY*PRICE*(1+VAT/100),<i>)", R"(IIF(QTY><i>, Transform(QTY*PRICE,"@E 999,999.99"), ""))",
      R"(Upper(CLIENTE) + "<i>")",
  };
  const std::string shape = kShapes[state.range(0)];
  const std::size_t at = shape.find("<i>");
  Value record = Value::NewHash();
  Hash& fields = *record.HashRef();
  fields.Set("TOTAL", Value::Number(1234.56, 2));
  fields.Set("QTY", Value(3));
  fields.Set("PRICE", Value::Number(9.5, 2));
  fields.Set("VAT", Value(21));
  fields.Set("CLIENTE", Value("Dulces Tarvino"));
  constexpr int kFormulas = 2000;
  for (auto _ : state) {
    auto engine = MakeEngine();
    engine->SetFormulaCacheLimit(FormulaCaches::kUnlimited);
    const auto heap = [] {
      const struct mallinfo2 info = mallinfo2();
      return info.uordblks + info.hblkhd;
    };
    const std::size_t before = heap();
    for (int i = 0; i < kFormulas; ++i) {
      const std::string formula = shape.substr(0, at) + std::to_string(i) + shape.substr(at + 3);
      benchmark::DoNotOptimize(engine->EvaluarFormula(Value(formula), record));
    }
    state.counters["heap_per_formula"] = static_cast<double>(heap() - before) / kFormulas;
    state.counters["estimate_per_formula"] = static_cast<double>(engine->FormulaCacheBytes()) / kFormulas;
  }
  state.SetLabel(shape);
}
BENCHMARK(BM_CacheBytesByShape)->DenseRange(0, 4)->Iterations(1);

}  // namespace
}  // namespace corvane::bench
