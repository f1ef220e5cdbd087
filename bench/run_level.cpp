// A whole report run over invoice lines, through the library and by hand, for bench/run_level.py.
//
//   corvane_run_bench --list                         the template's formulas, one JSON string per line
//   corvane_run_bench --records F.jsonl              both runs over the records, outputs compared on a sample
//   corvane_run_bench --records F.jsonl --only library|hand   one run of one side, nothing compared (for
//                                                    callgrind, counting only inside the runs' Run functions)
//   corvane_run_bench --records F.jsonl --library [--formula K]...   the library run alone (formulas K only;
//                                                    K = -1 keeps only the per-record execution state), the
//                                                    fastest of repeated runs when one is short
//
// The records file is the one `corvane eval --records` reads, parsed with the tool's own reader before any
// timing starts, so the three ways of bench/run_level.py see the same values.
//
// The library run is what report code does for every record: SetEstadoEjecucion with the record's position,
// the record count and its neighbours (the records are the options' aRegistrosDetalleRuntime), then every
// formula of the template by its text through EvaluarFormula with the record as the variables, and the
// conditional total through its simple accumulator. The hand-written run computes the same outputs in plain
// C++ (a running sum, the previous customer, ...): fields found by their exact keys, numbers read as the doubles
// they hold, the amount and the date written with snprintf to the library's texts (LeanBaselines.h). Both keep the
// outputs of a sample of records, which must agree (kind and text form).
//
// Prints one JSON object: CPU seconds of each run, records, checked records, and peak RSS (ru_maxrss) after
// each run. Exit code 1 when an output differs, 2 for bad usage or an unreadable file.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "LeanBaselines.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/RecordLines.h"
#include "value/Calendar.h"

namespace {

using corvane::Value;

// The invoice template. The index of each formula is its place in the outputs of both runs.
const char* const kTemplate[] = {
    "L.QTY*L.PRICE",                            // 0 line total
    "L.BASE*L.IVA/100",                         // 1 VAT of the line
    "Sum(L.QTY*L.PRICE)",                       // 2 running total
    "GroupChanged(L.CODCLI)",                   // 3 a new customer begins
    "Previous(L.CODCLI)",                       // 4 the previous line's customer
    "Transform(L.BASE,\"@E 999,999.99\")",      // 5 amount as printed
    "DToC(L.FECHA)",                            // 6 date text
    "IIF(L.IVA==21,\"General\",\"Reducido\")",  // 7 conditional text
    "Recno()",                                  // 8 line number
    "L.CLIENTE+\" (\"+L.CODCLI+\")\"",          // 9 customer caption
};
constexpr int kTemplateFormulas = static_cast<int>(std::size(kTemplate));
// Evaluated through CompileSimpleAccumulatorPlan rather than by its text.
constexpr const char* kAccumulator = "IF(L.IVA==21,L.BASE,0)";
constexpr int kAccumulatorIndex = kTemplateFormulas;  // its place in the outputs
constexpr int kOutputs = kTemplateFormulas + 1;

using Outputs = std::vector<Value>;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool ReadRecords(const std::string& path, corvane::Array& records) {
  std::string problem;
  std::unique_ptr<corvane_tool::RecordLines> lines = corvane_tool::RecordLines::Open(path, std::cin, problem);
  if (lines == nullptr) {
    std::cerr << "corvane_run_bench: cannot read " << path << ": " << problem << '\n';
    return false;
  }
  records.reserve(lines->count());
  corvane_tool::JsonObjectParser parser;
  for (corvane_tool::RecordLines::Line line; lines->Next(line);) {
    corvane_tool::JsonParseResult parsed = parser.Parse(line.text);
    if (!parsed.ok) {
      std::cerr << "corvane_run_bench: " << path << ": line " << line.number << ": " << parsed.message << '\n';
      return false;
    }
    records.push_back(std::move(parsed.value));
  }
  return true;
}

// The records whose outputs both runs keep: the first and last few and an even spread between.
std::vector<std::size_t> SampleIndexes(std::size_t count) {
  std::set<std::size_t> chosen;
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 3); ++i) {
    chosen.insert(i);
    chosen.insert(count - 1 - i);
  }
  for (std::size_t k = 0; k < 64 && count > 0; ++k) chosen.insert(k * count / 64);
  return {chosen.begin(), chosen.end()};
}

// Keeps the outputs of the sampled records as a run passes them.
class Sampler {
 public:
  explicit Sampler(std::size_t count) : indexes_(SampleIndexes(count)), outputs_(indexes_.size()) {}
  [[nodiscard]] bool Wants(std::size_t index) const { return next_ < indexes_.size() && indexes_[next_] == index; }
  void Keep(Outputs outputs) { outputs_[next_++] = std::move(outputs); }
  [[nodiscard]] const std::vector<std::size_t>& indexes() const { return indexes_; }
  [[nodiscard]] const std::vector<Outputs>& outputs() const { return outputs_; }

 private:
  std::vector<std::size_t> indexes_;
  std::vector<Outputs> outputs_;
  std::size_t next_ = 0;
};

// ---- The library run ---------------------------------------------------------------------------------------

class LibraryRun {
 public:
  LibraryRun(const Value& records, std::vector<int> formulas)
      : records_(*records.ArrayRef()), formulas_(std::move(formulas)), engine_(corvane::TEvaluadorFormulas::New()) {
    engine_->Create();
    for (const char* text : kTemplate) texts_.emplace_back(text);
    accumulator_ = engine_->CompileSimpleAccumulatorPlan(engine_->CompileFormulaPlan(Value(kAccumulator)));
    Value opciones = Value::NewHash();
    opciones.HashRef()->Set("aRegistrosDetalleRuntime", records);
    engine_->SetOpciones(opciones);
    state_ = Value::NewHash();
  }

  [[nodiscard]] bool AccumulatorReduced() const { return !accumulator_.IsNil(); }

  [[gnu::noinline]] void Run(Sampler& sampler) {
    const std::size_t count = records_.size();
    Outputs outputs(kOutputs);
    for (std::size_t i = 0; i < count; ++i) {
      SetState(i);
      const Value& record = records_[i];
      for (const int f : formulas_) {
        if (f == kAccumulatorIndex) {
          const bool holds = engine_->EvaluateSimpleAccumulatorCondition(accumulator_, record);
          outputs[kAccumulatorIndex] = engine_->EvaluateSimpleAccumulatorValue(accumulator_, holds, record);
        } else if (f >= 0) {
          outputs[std::size_t(f)] = engine_->EvaluarFormula(texts_[std::size_t(f)], record);
        }
      }
      if (sampler.Wants(i)) sampler.Keep(outputs);
    }
  }

 private:
  // The record's place in the run, as report code hands it over before evaluating the record's fields.
  void SetState(std::size_t i) {
    corvane::Hash& state = *state_.HashRef();
    state.Set("nIndiceRegistro", Value::Integer(double(i)));
    state.Set("nTotalRegistros", Value::Integer(double(records_.size())));
    state.Set("hRegistroAnterior", i > 0 ? records_[i - 1] : Value::NewHash());
    state.Set("hRegistroSiguiente", i + 1 < records_.size() ? records_[i + 1] : Value::NewHash());
    engine_->SetEstadoEjecucion(state_);
  }

  const corvane::Array& records_;
  std::vector<int> formulas_;
  std::shared_ptr<corvane::TEvaluadorFormulas> engine_;
  std::vector<Value> texts_;
  Value accumulator_;
  Value state_;
};

// ---- The hand-written run -------------------------------------------------------------------------------------

// A field found by its exact key; its number read as the double it holds, with the decimals the value carries
// (the engine's arithmetic on them: products add their decimal counts, quotients have 2, whole results are
// integers, which the outputs' text forms show).
corvane::NumberValue Reading(const corvane::Hash& record, std::string_view field) {
  const Value& value = *record.Find(field);
  return {value.Number(), value.Decimals()};
}

// DToC's default form, dd/mm/yyyy, by hand.
std::string DateText(const Value& date) {
  const corvane::CivilDate civil = corvane::CivilFromJulianDay(date.Date().julianDay);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", civil.day, civil.month, civil.year);
  return text;
}

// The outputs as a C++ report computes them: exact lookups, doubles, snprintf (LeanBaselines.h).
class HandRun {
 public:
  explicit HandRun(const corvane::Array& records) : records_(records) {}

  [[gnu::noinline]] void Run(Sampler& sampler) {
    corvane::NumberValue runningTotal{0.0, 0};
    const Value empty;
    Outputs outputs(kOutputs);
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const corvane::Hash& line = *records_[i].HashRef();
      const corvane::NumberValue qty = Reading(line, "L.QTY");
      const corvane::NumberValue price = Reading(line, "L.PRICE");
      const corvane::NumberValue base = Reading(line, "L.BASE");
      const corvane::NumberValue iva = Reading(line, "L.IVA");
      const corvane::NumberValue lineTotal =
          corvane::IntegerIfWhole({qty.value * price.value, qty.decimals + price.decimals});
      runningTotal.value += lineTotal.value;
      runningTotal.decimals = std::max(runningTotal.decimals, lineTotal.decimals);
      const std::string& customer = line.Find("L.CODCLI")->Text();
      const std::string* previous = i > 0 ? &records_[i - 1].HashRef()->Find("L.CODCLI")->Text() : nullptr;

      outputs[0] = Value(lineTotal);
      outputs[1] = corvane::WholeToInteger({base.value * iva.value / 100.0, 2});
      outputs[2] = corvane::WholeToInteger(runningTotal);
      outputs[3] = Value(previous == nullptr || !customer.starts_with(*previous));
      outputs[4] = previous == nullptr ? empty : Value(*previous);
      outputs[5] = Value(corvane::bench::EuropeanAmount(base.value));
      outputs[6] = Value(DateText(*line.Find("L.FECHA")));
      outputs[7] = Value(iva.value == 21.0 ? "General" : "Reducido");
      outputs[8] = Value::Integer(double(i + 1));
      outputs[9] = Value(line.Find("L.CLIENTE")->Text() + " (" + customer + ")");
      outputs[kAccumulatorIndex] = iva.value == 21.0 ? *line.Find("L.BASE") : Value(0);
      if (sampler.Wants(i)) sampler.Keep(outputs);
    }
  }

 private:
  const corvane::Array& records_;
};

// ---- Comparison and report --------------------------------------------------------------------------------------

std::string Shown(const Value& value) {
  return std::string(corvane::KindName(value.kind())) + " " + corvane_tool::JsonString(corvane::ValorAString(value));
}

// Counts the sampled outputs that differ, printing the first few.
int CompareSamples(const Sampler& library, const Sampler& hand) {
  int differences = 0;
  for (std::size_t s = 0; s < library.indexes().size(); ++s) {
    for (int f = 0; f < kOutputs; ++f) {
      const std::string a = Shown(library.outputs()[s][std::size_t(f)]);
      const std::string b = Shown(hand.outputs()[s][std::size_t(f)]);
      if (a == b) continue;
      if (++differences <= 5) {
        std::cerr << "record " << library.indexes()[s] + 1 << ", "
                  << (f == kAccumulatorIndex ? kAccumulator : kTemplate[f]) << ": library " << a << ", by hand " << b
                  << '\n';
      }
    }
  }
  return differences;
}

int ListFormulas() {
  for (const char* text : kTemplate) std::cout << corvane_tool::JsonString(text) << '\n';
  std::cout << corvane_tool::JsonString(kAccumulator) << '\n';
  return 0;
}

int Usage() {
  std::cerr << "usage: corvane_run_bench --list | --records FILE.jsonl [--only library|hand | --library [--formula "
               "K]...]\n";
  return 2;
}

// One run of one side over the whole template, timed, with nothing kept or compared.
int RunOnce(const Value& records, const std::string& side) {
  Sampler none(0);
  const double start = CpuSeconds();
  if (side == "hand") {
    HandRun(*records.ArrayRef()).Run(none);
  } else if (side == "library") {
    std::vector<int> all;
    for (int f = 0; f < kOutputs; ++f) all.push_back(f);
    LibraryRun(records, all).Run(none);
  } else {
    return Usage();
  }
  std::cout << "{\"records\":" << records.ArrayRef()->size() << ",\"" << side << "_seconds\":" << CpuSeconds() - start
            << "}\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string recordsPath;
  std::string only;
  bool libraryOnly = false;
  std::vector<int> formulas;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--list") return ListFormulas();
    if (arg == "--library") {
      libraryOnly = true;
    } else if (arg == "--only" && a + 1 < argc) {
      only = argv[++a];
    } else if (arg == "--records" && a + 1 < argc) {
      recordsPath = argv[++a];
    } else if (arg == "--formula" && a + 1 < argc) {
      const int k = std::atoi(argv[++a]);
      if (k < -1 || k >= kOutputs) return Usage();
      formulas.push_back(k);
    } else {
      return Usage();
    }
  }
  if (recordsPath.empty()) return Usage();
  if (formulas.empty()) {
    for (int f = 0; f < kOutputs; ++f) formulas.push_back(f);
  }

  const Value recordsArray = Value::NewArray();
  const corvane::Array& records = *recordsArray.ArrayRef();
  if (!ReadRecords(recordsPath, *recordsArray.ArrayRef())) return 2;
  const long rssRecords = PeakRssKilobytes();
  if (!only.empty()) return RunOnce(recordsArray, only);

  double handSeconds = 0;
  long rssHand = 0;
  Sampler handSample(records.size());
  if (!libraryOnly) {
    HandRun hand(records);
    const double start = CpuSeconds();
    hand.Run(handSample);
    handSeconds = CpuSeconds() - start;
    rssHand = PeakRssKilobytes();
  }

  // The library run alone is repeated (a new engine each time) until it has taken kMinimumSeconds, and its
  // fastest run counts: runs of a few milliseconds are otherwise at the mercy of the shared machine.
  constexpr double kMinimumSeconds = 0.3;
  double librarySeconds = 0;
  double spent = 0;
  Sampler librarySample(records.size());
  for (int run = 0; run == 0 || (libraryOnly && spent < kMinimumSeconds && run < 100); ++run) {
    LibraryRun library(recordsArray, formulas);
    if (!library.AccumulatorReduced()) {
      std::cerr << "corvane_run_bench: " << kAccumulator << " has no simple accumulator\n";
      return 1;
    }
    Sampler sample(records.size());
    const double start = CpuSeconds();
    library.Run(sample);
    const double seconds = CpuSeconds() - start;
    spent += seconds;
    if (run == 0 || seconds < librarySeconds) librarySeconds = seconds;
    if (run == 0) librarySample = std::move(sample);
  }
  const long rssLibrary = PeakRssKilobytes();

  const int differences = libraryOnly ? 0 : CompareSamples(librarySample, handSample);
  std::cout << "{\"records\":" << records.size() << ",\"library_seconds\":" << librarySeconds
            << ",\"rss_records_kb\":" << rssRecords << ",\"rss_library_kb\":" << rssLibrary;
  if (!libraryOnly) {
    std::cout << ",\"hand_seconds\":" << handSeconds << ",\"rss_hand_kb\":" << rssHand
              << ",\"checked_records\":" << handSample.indexes().size() << ",\"differences\":" << differences;
  }
  std::cout << "}\n";
  return differences == 0 ? 0 : 1;
}
