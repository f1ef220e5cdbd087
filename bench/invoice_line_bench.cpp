// An invoice line as report templates write it, through EvaluarFormula and by hand.
//
// The formulas have no plan (they multiply and divide), so they run their compiled forms. The hand-written
// baseline does the same work a C++ report would: it finds each field in the record hash as the engine finds
// it, reads it as a number, computes in doubles, and formats the amount with the library's own Transform (the
// mask is the report's, so the text must be the same). Before timing, every row checks that it gives the
// hand-written outputs on all the cycled records and answers no error value; a mismatch skips the row with an
// error. The `_Lean` rows are the fair baseline: exact keys, the doubles the fields hold and an snprintf
// formatter (LeanBaselines.h), checked against the engine's outputs in the same way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Interleaved.h"
#include "LeanBaselines.h"
#include "RecordFixture.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"
#include "value/Value.h"

namespace corvane::bench {
namespace {

constexpr const char* kGross = "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*(1+OMEMQUERY.IVA/100),2)";
constexpr const char* kPrinted =
    R"(IIF(OMEMQUERY.CANTIDAD>0, Transform(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO,"@E 999,999.99"), ""))";
// The whole line: net amount, VAT amount, gross amount and the printed net amount.
const std::vector<std::string> kLine = {"OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO",
                                        "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*OMEMQUERY.IVA/100,2)", kGross,
                                        kPrinted};

const std::vector<Value>& Records() {
  static const std::vector<Value> records = MakeRecords(kCycledRecords);
  return records;
}

double Field(const Hash& record, std::string_view name) {
  const Value* value = HashLookup(record, name);
  return value != nullptr && EsNumerico(*value) ? NumericReading(*value).value : 0.0;
}

// ---- By hand ---------------------------------------------------------------------------------------------------

struct LineByHand {
  double net = 0;
  double vat = 0;
  double gross = 0;
  Value printed;
};

class HandWritten {
 public:
  HandWritten() : library_(TFuncFormulas::New()), mask_("@E 999,999.99") { library_->Create(); }

  double Gross(const Hash& record) {
    const double quantity = Field(record, "OMEMQUERY.CANTIDAD");
    return RoundTo2(quantity * Field(record, "OMEMQUERY.PRECIO") * (1 + Field(record, "OMEMQUERY.IVA") / 100));
  }
  Value Printed(const Hash& record) {
    const double quantity = Field(record, "OMEMQUERY.CANTIDAD");
    if (!(quantity > 0)) return Value("");
    return library_->Transform(Value::Number(quantity * Field(record, "OMEMQUERY.PRECIO"), 3), mask_);
  }
  LineByHand Line(const Hash& record) {
    const double quantity = Field(record, "OMEMQUERY.CANTIDAD");
    const double price = Field(record, "OMEMQUERY.PRECIO");
    const double rate = Field(record, "OMEMQUERY.IVA");
    LineByHand line;
    line.net = quantity * price;
    line.vat = RoundTo2(line.net * rate / 100);
    line.gross = RoundTo2(line.net * (1 + rate / 100));
    line.printed = quantity > 0 ? library_->Transform(Value::Number(line.net, 3), mask_) : Value("");
    return line;
  }

 private:
  std::shared_ptr<TFuncFormulas> library_;
  Value mask_;
};

// ---- Output checks (untimed) -------------------------------------------------------------------------------------

bool SameText(const Value& value, const Value& expected) {
  return !IsErrorValue(value) && ValorAString(value) == ValorAString(expected);
}

template <typename Check>
bool AllRecordsAgree(benchmark::State& state, Check check) {
  for (const Value& record : Records()) {
    if (!check(*record.HashRef(), record)) {
      state.SkipWithError("the row's outputs differ from the hand-written ones");
      return false;
    }
  }
  return true;
}

std::shared_ptr<TEvaluadorFormulas> MakeEngine() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

const auto kSameGross = [](const Value& value, HandWritten& hand, const Hash& h) {
  return SameAmount(value, hand.Gross(h));
};
const auto kGrossByHand = [](HandWritten& hand, const Hash& h) { return hand.Gross(h); };
const auto kSamePrinted = [](const Value& value, HandWritten& hand, const Hash& h) {
  return SameText(value, hand.Printed(h));
};
const auto kPrintedByHand = [](HandWritten& hand, const Hash& h) { return hand.Printed(h); };
const auto kLineByHand = [](HandWritten& hand, const Hash& h) { return hand.Line(h); };

// The hand-written baseline alone, over the cycled records.
template <typename ByHand>
void HandRow(benchmark::State& state, ByHand byHand) {
  HandWritten hand;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(byHand(hand, *Records()[i++ & (kCycledRecords - 1)].HashRef()));
}

// How a row times the engine: alone, as a row of its own, or in alternating passes with its hand-written
// baseline (see Interleaved.h), whose ratio counter is the target's, both sides seen at one moment.
enum class Timing { Alone, Interleaved };

template <typename Engine, typename Baseline>
void TimeEngine(benchmark::State& state, Timing timing, Engine viaEngine, Baseline byHand) {
  if (timing == Timing::Interleaved) {
    TimeInterleaved(state, Records(), viaEngine, byHand);
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) viaEngine(Records()[i++ & (kCycledRecords - 1)]);
}

// One formula through EvaluarFormula; `same(value, hand, record)` tells whether the engine's value is the
// hand-written output, and `byHand(hand, record)` is that output for the baseline.
template <typename Same, typename ByHand>
void FormulaRow(benchmark::State& state, const char* text, Same same, ByHand byHand, Timing timing) {
  auto engine = MakeEngine();
  HandWritten hand;
  const Value formula(text);
  if (!AllRecordsAgree(
          state, [&](const Hash& h, const Value& r) { return same(engine->EvaluarFormula(formula, r), hand, h); })) {
    return;
  }
  TimeEngine(
      state, timing, [&](const Value& r) { benchmark::DoNotOptimize(engine->EvaluarFormula(formula, r)); },
      [&](const Value& r) { benchmark::DoNotOptimize(byHand(hand, *r.HashRef())); });
}

// The four formulas of the line through one engine, record by record.
class EngineLine {
 public:
  EngineLine() : engine_(MakeEngine()), formulas_(kLine.begin(), kLine.end()), outputs_(formulas_.size()) {}
  void Evaluate(const Value& record) {
    for (std::size_t f = 0; f < formulas_.size(); ++f) outputs_[f] = engine_->EvaluarFormula(formulas_[f], record);
  }
  [[nodiscard]] bool Matches(const LineByHand& line) const {
    return SameAmount(outputs_[0], line.net) && SameAmount(outputs_[1], line.vat) &&
           SameAmount(outputs_[2], line.gross) && SameText(outputs_[3], line.printed);
  }
  [[nodiscard]] const Value* outputs() const { return outputs_.data(); }

 private:
  std::shared_ptr<TEvaluadorFormulas> engine_;
  std::vector<Value> formulas_;
  std::vector<Value> outputs_;
};

void LineRow(benchmark::State& state, Timing timing) {
  EngineLine line;
  HandWritten hand;
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        line.Evaluate(r);
        return line.Matches(hand.Line(h));
      })) {
    return;
  }
  TimeEngine(
      state, timing,
      [&](const Value& r) {
        line.Evaluate(r);
        benchmark::DoNotOptimize(line.outputs());
      },
      [&](const Value& r) { benchmark::DoNotOptimize(kLineByHand(hand, *r.HashRef())); });
}

// The gross amount and the printed amount by a lean hand (LeanBaselines.h).
double GrossLean(const Hash& h) {
  const double quantity = NumberField(h, "OMEMQUERY.CANTIDAD");
  return RoundTo2(quantity * NumberField(h, "OMEMQUERY.PRECIO") * (1 + NumberField(h, "OMEMQUERY.IVA") / 100));
}

std::string PrintedLean(const Hash& h) {
  const double quantity = NumberField(h, "OMEMQUERY.CANTIDAD");
  return quantity > 0 ? EuropeanAmount(quantity * NumberField(h, "OMEMQUERY.PRECIO")) : std::string();
}

// A lean baseline over the cycled records, after checking `same(engine value, lean output)` on every record.
template <typename Lean, typename Same>
void LeanFormulaRow(benchmark::State& state, const char* text, Lean lean, Same same) {
  auto engine = MakeEngine();
  const Value formula(text);
  if (!AllRecordsAgree(
          state, [&](const Hash& h, const Value& r) { return same(engine->EvaluarFormula(formula, r), lean(h)); })) {
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lean(*Records()[i++ & (kCycledRecords - 1)].HashRef()));
}

void BM_InvoiceGross_Lean(benchmark::State& state) { LeanFormulaRow(state, kGross, GrossLean, SameAmount); }
BENCHMARK(BM_InvoiceGross_Lean);

void BM_InvoicePrinted_Lean(benchmark::State& state) {
  LeanFormulaRow(state, kPrinted, PrintedLean,
                 [](const Value& value, const std::string& lean) { return SameText(value, Value(lean)); });
}
BENCHMARK(BM_InvoicePrinted_Lean);

// ---- Rows --------------------------------------------------------------------------------------------------------

// The three rows of one formula: by hand, through EvaluarFormula, and both in alternating passes.
template <typename Same, typename ByHand>
void RegisterFormulaRows(const std::string& name, const char* text, Same same, ByHand byHand) {
  const std::string prefix = "BM_Invoice" + name;
  benchmark::RegisterBenchmark((prefix + "_HandWritten").c_str(),
                               [=](benchmark::State& state) { HandRow(state, byHand); });
  for (const auto& [suffix, timing] :
       {std::pair{"_EvaluarFormula", Timing::Alone}, std::pair{"_Interleaved", Timing::Interleaved}}) {
    benchmark::RegisterBenchmark((prefix + suffix).c_str(),
                                 [=](benchmark::State& state) { FormulaRow(state, text, same, byHand, timing); });
  }
}

[[maybe_unused]] const bool kFormulaRows = [] {
  RegisterFormulaRows("Gross", kGross, kSameGross, kGrossByHand);
  RegisterFormulaRows("Printed", kPrinted, kSamePrinted, kPrintedByHand);
  return true;
}();

void BM_InvoiceLine_HandWritten(benchmark::State& state) { HandRow(state, kLineByHand); }
BENCHMARK(BM_InvoiceLine_HandWritten);

void BM_InvoiceLine_EvaluarFormula(benchmark::State& state) { LineRow(state, Timing::Alone); }
BENCHMARK(BM_InvoiceLine_EvaluarFormula);

void BM_InvoiceLine_Interleaved(benchmark::State& state) { LineRow(state, Timing::Interleaved); }
BENCHMARK(BM_InvoiceLine_Interleaved);

// ---- Lean baselines ------------------------------------------------------------------------------------------

bool LineMatches(const Value* outputs, const LeanInvoiceLine& line) {
  return SameAmount(outputs[0], line.net) && SameAmount(outputs[1], line.vat) && SameAmount(outputs[2], line.gross) &&
         SameText(outputs[3], Value(line.printed));
}

// The lean line over the cycled records, after checking it against the engine's line on every record.
void BM_InvoiceLine_Lean(benchmark::State& state) {
  EngineLine line;
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        line.Evaluate(r);
        return LineMatches(line.outputs(), InvoiceLineLean(h));
      })) {
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(InvoiceLineLean(*Records()[i++ & (kCycledRecords - 1)].HashRef()));
}
BENCHMARK(BM_InvoiceLine_Lean);

// The four formulas through EvaluarFormula and the lean line in alternating batches (Interleaved.h).
void BM_InvoiceLine_InterleavedLean(benchmark::State& state) {
  EngineLine line;
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        line.Evaluate(r);
        return LineMatches(line.outputs(), InvoiceLineLean(h));
      })) {
    return;
  }
  TimeInterleaved(
      state, Records(),
      [&](const Value& r) {
        line.Evaluate(r);
        benchmark::DoNotOptimize(line.outputs());
      },
      [](const Value& r) { benchmark::DoNotOptimize(InvoiceLineLean(*r.HashRef())); });
}
BENCHMARK(BM_InvoiceLine_InterleavedLean);

}  // namespace
}  // namespace corvane::bench
