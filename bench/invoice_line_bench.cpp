// An invoice line as report templates write it, through EvaluarFormula and by hand.
//
// The formulas have no plan (they multiply and divide), so they run their compiled forms. The hand-written
// baseline does the same work a C++ report would: it finds each field in the record hash as the engine finds
// it, reads it as a number, computes in doubles, and formats the amount with the library's own Transform (the
// mask is the report's, so the text must be the same). Before timing, every row checks that it gives the
// hand-written outputs on all the cycled records; a mismatch skips the row with an error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Interleaved.h"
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

double RoundTo2(double x) { return std::round(x * 100.0) / 100.0; }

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

bool SameAmount(const Value& value, double expected) {
  return EsNumerico(value) && std::fabs(NumericReading(value).value - expected) < 5e-7;
}
bool SameText(const Value& value, const Value& expected) { return ValorAString(value) == ValorAString(expected); }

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

// ---- Rows --------------------------------------------------------------------------------------------------------

void BM_InvoiceGross_HandWritten(benchmark::State& state) {
  HandWritten hand;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hand.Gross(*Records()[i++ & (kCycledRecords - 1)].HashRef()));
}
BENCHMARK(BM_InvoiceGross_HandWritten);

void BM_InvoiceGross_EvaluarFormula(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  const Value formula(kGross);
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        return SameAmount(engine->EvaluarFormula(formula, r), hand.Gross(h));
      })) {
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, Records()[i++ & (kCycledRecords - 1)]));
}
BENCHMARK(BM_InvoiceGross_EvaluarFormula);

// The two gross rows above timed in alternating passes over the same records (see Interleaved.h).
void BM_InvoiceGross_Interleaved(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  const Value formula(kGross);
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        return SameAmount(engine->EvaluarFormula(formula, r), hand.Gross(h));
      })) {
    return;
  }
  TimeInterleaved(
      state, Records(), [&](const Value& r) { benchmark::DoNotOptimize(engine->EvaluarFormula(formula, r)); },
      [&](const Value& r) { benchmark::DoNotOptimize(hand.Gross(*r.HashRef())); });
}
BENCHMARK(BM_InvoiceGross_Interleaved);

void BM_InvoicePrinted_HandWritten(benchmark::State& state) {
  HandWritten hand;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hand.Printed(*Records()[i++ & (kCycledRecords - 1)].HashRef()));
}
BENCHMARK(BM_InvoicePrinted_HandWritten);

void BM_InvoicePrinted_EvaluarFormula(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  const Value formula(kPrinted);
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        return SameText(engine->EvaluarFormula(formula, r), hand.Printed(h));
      })) {
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine->EvaluarFormula(formula, Records()[i++ & (kCycledRecords - 1)]));
}
BENCHMARK(BM_InvoicePrinted_EvaluarFormula);

// The two printed rows above timed in alternating passes over the same records (see Interleaved.h).
void BM_InvoicePrinted_Interleaved(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  const Value formula(kPrinted);
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        return SameText(engine->EvaluarFormula(formula, r), hand.Printed(h));
      })) {
    return;
  }
  TimeInterleaved(
      state, Records(), [&](const Value& r) { benchmark::DoNotOptimize(engine->EvaluarFormula(formula, r)); },
      [&](const Value& r) { benchmark::DoNotOptimize(hand.Printed(*r.HashRef())); });
}
BENCHMARK(BM_InvoicePrinted_Interleaved);

void BM_InvoiceLine_HandWritten(benchmark::State& state) {
  HandWritten hand;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hand.Line(*Records()[i++ & (kCycledRecords - 1)].HashRef()));
}
BENCHMARK(BM_InvoiceLine_HandWritten);

void BM_InvoiceLine_EvaluarFormula(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  std::vector<Value> formulas(kLine.begin(), kLine.end());
  std::vector<Value> outputs(formulas.size());
  const auto evaluate = [&](const Value& record) {
    for (std::size_t f = 0; f < formulas.size(); ++f) outputs[f] = engine->EvaluarFormula(formulas[f], record);
  };
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        evaluate(r);
        const LineByHand line = hand.Line(h);
        return SameAmount(outputs[0], line.net) && SameAmount(outputs[1], line.vat) &&
               SameAmount(outputs[2], line.gross) && SameText(outputs[3], line.printed);
      })) {
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    evaluate(Records()[i++ & (kCycledRecords - 1)]);
    benchmark::DoNotOptimize(outputs.data());
  }
}
BENCHMARK(BM_InvoiceLine_EvaluarFormula);

// The two line rows above timed in alternating batches over the same records (see Interleaved.h): the ratio
// counter is the line's target, both sides seen at one moment.
void BM_InvoiceLine_Interleaved(benchmark::State& state) {
  auto engine = MakeEngine();
  HandWritten hand;
  std::vector<Value> formulas(kLine.begin(), kLine.end());
  std::vector<Value> outputs(formulas.size());
  const auto evaluate = [&](const Value& record) {
    for (std::size_t f = 0; f < formulas.size(); ++f) outputs[f] = engine->EvaluarFormula(formulas[f], record);
  };
  if (!AllRecordsAgree(state, [&](const Hash& h, const Value& r) {
        evaluate(r);
        const LineByHand line = hand.Line(h);
        return SameAmount(outputs[0], line.net) && SameAmount(outputs[1], line.vat) &&
               SameAmount(outputs[2], line.gross) && SameText(outputs[3], line.printed);
      })) {
    return;
  }
  TimeInterleaved(
      state, Records(),
      [&](const Value& r) {
        evaluate(r);
        benchmark::DoNotOptimize(outputs.data());
      },
      [&](const Value& r) { benchmark::DoNotOptimize(hand.Line(*r.HashRef())); });
}
BENCHMARK(BM_InvoiceLine_Interleaved);

}  // namespace
}  // namespace corvane::bench
