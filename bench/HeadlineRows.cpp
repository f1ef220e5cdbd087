// The headline rows' work: the engine's side and the lean side of each, and how their outputs are compared.
#include "HeadlineRows.h"

#include <array>
#include <string_view>
#include <utility>

#include "LeanBaselines.h"
#include "corvane/corvane.hpp"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane::bench {
namespace {

constexpr const char* kMask = "@E 999,999.99";
constexpr const char* kArithmetic = "TOTAL*2-1";
constexpr const char* kPrinted = R"(IIF(QTY>0, Transform(QTY*PRICE,"@E 999,999.99"), ""))";
// The accumulator's IF spelled with the record's own keys, as the lean code finds them.
constexpr const char* kConditionalTotal = "IF(OMEMQUERY.IVA==21,OMEMQUERY.BASE,0)";
// bench/invoice_line_bench.cpp's line: net amount, VAT amount, gross amount and the printed net amount.
constexpr std::array<const char*, 4> kInvoiceLine = {
    "OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO", "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*OMEMQUERY.IVA/100,2)",
    "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*(1+OMEMQUERY.IVA/100),2)",
    R"(IIF(OMEMQUERY.CANTIDAD>0, Transform(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO,"@E 999,999.99"), ""))"};

// Keeps a result alive as far as the optimiser can tell, in both drivers (as benchmark::DoNotOptimize does).
template <typename T>
void Keep(const T& result) {
  asm volatile("" : : "r"(&result) : "memory");
}

const Hash& At(std::size_t index) { return *HeadlineRecords()[index].HashRef(); }

std::shared_ptr<TEvaluadorFormulas> MakeEvaluator() {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  return engine;
}

// ---- Comparisons: "" when the engine's output is sound and equal to the baseline's ----------------------------

std::string Shown(const Value& value) {
  return std::string(KindName(value.kind())) + " \"" + ValorAString(value) + '"';
}

std::string Differs(const Value& engine, const std::string& baseline) {
  if (IsErrorValue(engine)) return "the engine answers the error value " + Shown(engine);
  return "the engine answers " + Shown(engine) + ", the baseline \"" + baseline + '"';
}

std::string CompareAmount(const Value& engine, double baseline) {
  return !IsErrorValue(engine) && SameAmount(engine, baseline) ? "" : Differs(engine, std::to_string(baseline));
}

std::string CompareText(const Value& engine, const std::string& baseline) {
  const std::string* text = engine.IfText();
  return !IsErrorValue(engine) && text != nullptr && *text == baseline ? "" : Differs(engine, baseline);
}

std::string CompareValue(const Value& engine, const Value& baseline) {
  if (IsErrorValue(baseline)) return "the baseline answers the error value " + Shown(baseline);
  return !IsErrorValue(engine) && Shown(engine) == Shown(baseline) ? "" : Differs(engine, Shown(baseline));
}

std::string CompareResult(const Result& engine, double baseline) {
  return engine.ok() ? CompareAmount(engine.value(), baseline) : "the evaluation failed: " + engine.error();
}

// ---- The row ---------------------------------------------------------------------------------------------------

// Both sides as callables of a record's index; `compare(engine output, baseline output)` as above.
template <typename EngineSide, typename BaselineSide, typename Compare>
class PairRow final : public HeadlineRow {
 public:
  PairRow(EngineSide engine, BaselineSide baseline, Compare compare)
      : engine_(std::move(engine)), baseline_(std::move(baseline)), compare_(std::move(compare)) {}

  std::string Check() override {
    for (std::size_t i = 0; i < kCycledRecords; ++i) {
      const std::string why = compare_(engine_(i), baseline_(i));
      if (!why.empty()) return "record " + std::to_string(i) + ": " + why;
    }
    return "";
  }
  void RunEngine(std::size_t index) override { Keep(engine_(index)); }
  void RunBaseline(std::size_t index) override { Keep(baseline_(index)); }

 private:
  EngineSide engine_;
  BaselineSide baseline_;
  Compare compare_;
};

template <typename EngineSide, typename BaselineSide, typename Compare>
std::unique_ptr<HeadlineRow> MakeRow(EngineSide engine, BaselineSide baseline, Compare compare) {
  return std::make_unique<PairRow<EngineSide, BaselineSide, Compare>>(std::move(engine), std::move(baseline),
                                                                      std::move(compare));
}

// ---- The rows ----------------------------------------------------------------------------------------------------

auto ArithmeticMuparser() {
  return [parser = std::make_shared<LeanMuparser>(
              kArithmetic, std::vector<std::pair<std::string, std::string>>{{"TOTAL", "TOTAL"}})](std::size_t i) {
    return parser->Evaluate(At(i));
  };
}

std::unique_ptr<HeadlineRow> ArithmeticFormula() {
  auto engine = std::make_shared<Engine>();
  auto formula = std::make_shared<Formula>(engine->compile(kArithmetic));
  return MakeRow([engine, formula](std::size_t i) { return formula->evaluate(HeadlineRecords()[i]); },
                 ArithmeticMuparser(), CompareResult);
}

std::unique_ptr<HeadlineRow> ArithmeticEvaluarFormula() {
  auto engine = MakeEvaluator();
  return MakeRow(
      [engine, text = Value(kArithmetic)](std::size_t i) { return engine->EvaluarFormula(text, HeadlineRecords()[i]); },
      ArithmeticMuparser(), CompareAmount);
}

std::string CompareLine(const std::array<Value, 4>& engine, const LeanInvoiceLine& line) {
  for (const std::string& why : {CompareAmount(engine[0], line.net), CompareAmount(engine[1], line.vat),
                                 CompareAmount(engine[2], line.gross), CompareText(engine[3], line.printed)}) {
    if (!why.empty()) return why;
  }
  return "";
}

std::unique_ptr<HeadlineRow> InvoiceLine() {
  auto engine = MakeEvaluator();
  std::array<Value, 4> texts;
  for (std::size_t f = 0; f < texts.size(); ++f) texts[f] = Value(kInvoiceLine[f]);
  return MakeRow(
      [engine, texts](std::size_t i) {
        std::array<Value, 4> outputs;
        for (std::size_t f = 0; f < texts.size(); ++f)
          outputs[f] = engine->EvaluarFormula(texts[f], HeadlineRecords()[i]);
        return outputs;
      },
      [](std::size_t i) { return InvoiceLineLean(At(i)); }, CompareLine);
}

std::string PrintedByHand(const Hash& record) {
  const double quantity = NumberField(record, "QTY");
  return quantity > 0 ? EuropeanAmount(quantity * NumberField(record, "PRICE")) : std::string();
}

std::unique_ptr<HeadlineRow> Printed() {
  auto engine = MakeEvaluator();
  return MakeRow(
      [engine, text = Value(kPrinted)](std::size_t i) { return engine->EvaluarFormula(text, HeadlineRecords()[i]); },
      [](std::size_t i) { return PrintedByHand(At(i)); }, CompareText);
}

// The library's Transform on each record's TOTAL (an amount with two decimals, up to 9,999.99), read beforehand
// so that both sides do the formatting alone.
std::unique_ptr<HeadlineRow> TransformAlone() {
  auto library = TFuncFormulas::New();
  library->Create();
  auto amounts = std::make_shared<std::vector<Value>>();
  for (const Value& record : HeadlineRecords()) amounts->push_back(*record.HashRef()->Find("TOTAL"));
  return MakeRow(
      [library, amounts, mask = Value(kMask)](std::size_t i) { return library->Transform((*amounts)[i], mask); },
      [amounts](std::size_t i) { return EuropeanAmount((*amounts)[i].Number()); }, CompareText);
}

// The simple accumulator of the conditional total: condition and value, as report code runs it per record.
auto Accumulator(const std::shared_ptr<TEvaluadorFormulas>& engine) {
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(engine->CompileFormulaPlan(Value(kConditionalTotal)));
  return [engine, accumulator](std::size_t i) {
    const Value& record = HeadlineRecords()[i];
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, record);
    return engine->EvaluateSimpleAccumulatorValue(accumulator, holds, record);
  };
}

std::unique_ptr<HeadlineRow> AccumulatorAgainstPlan() {
  auto engine = MakeEvaluator();
  const Value plan = engine->CompileFormulaPlan(Value(kConditionalTotal));
  return MakeRow(
      Accumulator(engine),
      [engine, plan](std::size_t i) { return engine->EvaluateFormulaPlan(plan, HeadlineRecords()[i]); }, CompareValue);
}

std::unique_ptr<HeadlineRow> AccumulatorAgainstHand() {
  return MakeRow(
      Accumulator(MakeEvaluator()),
      [](std::size_t i) {
        const Hash& record = At(i);
        return NumberField(record, "OMEMQUERY.IVA") == 21 ? NumberField(record, "OMEMQUERY.BASE") : 0.0;
      },
      CompareAmount);
}

}  // namespace

const std::vector<Value>& HeadlineRecords() {
  static const std::vector<Value> records = MakeRecords(kCycledRecords);
  return records;
}

const std::vector<HeadlineRowKind>& HeadlineRowKinds() {
  static const std::vector<HeadlineRowKind> kinds = {
      {"arithmetic_formula", "`TOTAL*2-1`, corvane::Formula::evaluate", "muparser, Find + Number()", ArithmeticFormula},
      {"arithmetic_evaluar", "`TOTAL*2-1`, EvaluarFormula", "muparser, Find + Number()", ArithmeticEvaluarFormula},
      {"invoice_line", "invoice line, 4 formulas, EvaluarFormula", "hand-written, Find + Number() + snprintf",
       InvoiceLine},
      {"printed", "`IIF(QTY>0, Transform(QTY*PRICE,\"@E 999,999.99\"), \"\")`, EvaluarFormula",
       "hand-written, Find + Number() + snprintf", Printed},
      {"transform", "Transform(amount, \"@E 999,999.99\"), the library function", "snprintf formatter", TransformAlone},
      {"accumulator_plan", "simple accumulator of `IF(OMEMQUERY.IVA==21,OMEMQUERY.BASE,0)`",
       "the held plan of the same IF", AccumulatorAgainstPlan},
      {"accumulator_hand", "simple accumulator of `IF(OMEMQUERY.IVA==21,OMEMQUERY.BASE,0)`",
       "hand-written, Find + Number()", AccumulatorAgainstHand},
  };
  return kinds;
}

}  // namespace corvane::bench
