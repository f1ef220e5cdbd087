// The workbench's answer to one keystroke: 20 formulas re-evaluated over 1,000 sample records through the API
// handler (WorkbenchApi::Handle, the server's own code path without the network), the reply built as the page
// receives it: one JSON cell per formula and record, with hints beside error values.
//
// Every iteration sends a formula text the engine has not seen yet (one formula's constant changes, as typing
// changes it), so each request pays for analysing that text too; the other 19 come from the plan cache as
// they would between keystrokes. The records differ from one another (quantities, prices, customers, dates).
//
//   WorkbenchKeystroke/20/1000         the 20 formulas of a typical template (text, arithmetic, IF, dates,
//                                      Transform, formula variables, running Sum, Recno, Previous)
//   WorkbenchKeystrokeWithQr/20/1000   the same with one of them a QR Code drawn as SVG in every cell
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formats/JsonOutput.h"
#include "workbench/WorkbenchApi.h"

namespace {

using corvane_tool::NamedFormula;

corvane::Value SampleRecords(int count) {
  std::string csv = "CUSTOMER,COUNTRY,QTY,PRICE,DISCOUNT,DATE,CODE\n";
  const char* countries[] = {"ES", "FR", "DE", "PT"};
  for (int i = 0; i < count; ++i) {
    csv += "Customer " + std::to_string(i % 97) + "," + countries[i % 4] + "," + std::to_string(1 + i % 13) + "," +
           std::to_string(3 + i % 50) + "." + std::to_string(10 + i % 90) + "," + std::to_string(i % 3 * 5) + ",2026-" +
           std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 19) + ",C" + std::to_string(100000 + i) + "\n";
  }
  corvane::Value records;
  std::string problem;
  if (!corvane_tool::ParseSampleRecords(csv, true, {"DATE"}, records, problem)) std::abort();
  return records;
}

std::vector<NamedFormula> TemplateFormulas(bool withQr) {
  std::vector<NamedFormula> formulas = {
      {"VAR.NETO", "QTY * PRICE"},
      {"VAR.DTO", "VAR.NETO * DISCOUNT / 100"},
      {"Net", "VAR.NETO - VAR.DTO"},
      {"VAT", "Round((VAR.NETO - VAR.DTO) * 0.21, 2)"},
      {"Customer", "Upper(AllTrim(CUSTOMER))"},
      {"Initials", "Left(CUSTOMER, 3) + \"-\" + Right(CODE, 4)"},
      {"Country", "IF(COUNTRY == \"ES\", \"Spain\", IF(COUNTRY == \"FR\", \"France\", \"Other\"))"},
      {"Big", "IF(QTY > 10, \"big\", \"small\")"},
      {"Date", "DToC(DATE)"},
      {"Year", "Year(DATE)"},
      {"Amount", "Transform(PRICE, \"@E 999,999.99\")"},
      {"Line", "Str(QTY, 3) + \" x \" + Str(PRICE, 8, 2)"},
      {"Position", "Recno()"},
      {"Running", "Sum(QTY)"},
      {"Previous", "Previous(CUSTOMER)"},
      {"Changed", "GroupChanged(COUNTRY)"},
      {"Page", "Page()"},
      {"Code", "Lower(CODE)"},
      {"Length", "Len(CUSTOMER)"},
      {"Typing", "QTY * 1"},  // the formula being typed: its constant changes on every keystroke
  };
  if (withQr) formulas[17] = {"QR", "Barcode(CODE, \"QR\")"};
  return formulas;
}

std::string RequestBody(const std::vector<NamedFormula>& formulas) {
  std::string body = "{\"formulas\":[";
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    if (i > 0) body += ',';
    body += "{\"name\":" + corvane_tool::JsonString(formulas[i].name) +
            ",\"formula\":" + corvane_tool::JsonString(formulas[i].formula) + "}";
  }
  return body + "],\"state\":{\"page\":1,\"pages\":3}}";
}

void RunKeystrokes(benchmark::State& state, bool withQr) {
  const int formulaCount = static_cast<int>(state.range(0));
  const int recordCount = static_cast<int>(state.range(1));
  corvane_tool::WorkbenchSetup setup;
  setup.records = SampleRecords(recordCount);
  setup.workBudget = std::chrono::milliseconds(60000);  // measured, not cut short
  corvane_tool::WorkbenchApi api(std::move(setup));
  std::vector<NamedFormula> formulas = TemplateFormulas(withQr);
  formulas.resize(static_cast<std::size_t>(formulaCount));
  long keystroke = 0;
  std::size_t replyBytes = 0;
  for (auto _ : state) {
    formulas.back().formula = "QTY * " + std::to_string(++keystroke);
    const std::string body = RequestBody(formulas);
    const corvane_tool::ApiReply reply = api.Handle("POST", "/api/evaluate", body);
    if (reply.status != 200 || reply.body.find("\"complete\":true") == std::string::npos) {
      state.SkipWithError("the evaluation did not complete");
      break;
    }
    replyBytes = reply.body.size();
    benchmark::DoNotOptimize(reply.body.data());
  }
  state.counters["cells"] = double(formulaCount) * recordCount;
  state.counters["reply_bytes"] = double(replyBytes);
  state.counters["ns_per_cell"] = benchmark::Counter(
      double(formulaCount) * recordCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WorkbenchKeystroke(benchmark::State& state) { RunKeystrokes(state, false); }
void WorkbenchKeystrokeWithQr(benchmark::State& state) { RunKeystrokes(state, true); }

BENCHMARK(WorkbenchKeystroke)->Args({20, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorkbenchKeystrokeWithQr)->Args({20, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
