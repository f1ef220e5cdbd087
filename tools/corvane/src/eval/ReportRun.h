// A report run as one engine plays it, shared by `eval --records` and the workbench.
//
// The detail records go to the options as `aRegistrosDetalleRuntime` (over the --options file), and record i
// of n (counted from 0) gets `nIndiceRegistro` i, `nTotalRegistros` n and its neighbours as
// `hRegistroAnterior` / `hRegistroSiguiente` in the execution state (over the --state file), so that Recno(),
// Previous(), Next(), GroupChanged() and Sum() answer as in a report. Each record is the variable hash of its
// formulas, over the variables under every record.
//
//   ReportRun run(engine, inputs, records, records.ArrayRef()->size());
//   for (std::size_t i = 0; i < n; ++i) {
//     const Value variables = run.Enter(i);
//     ... engine.Evaluate(formula, variables, false) ...
//   }
#pragma once

#include <cstddef>
#include <string_view>

#include "eval/EvalEngine.h"
#include "eval/EvalInputs.h"
#include "value/Value.h"

namespace corvane_tool {

class ReportRun {
 public:
  // Sets the engine's options. The engine keeps the option hash by reference, so records appended to the
  // `records` array later are seen by Sum() without setting the options again; `total` is the run's record
  // count, which the records read so far need not reach yet.
  ReportRun(EvalEngine& engine, const EvalInputs& inputs, corvane::Value records, std::size_t total);

  // A key that every record's state carries besides those of the --state file (the page controls' page).
  void SetState(std::string_view key, corvane::Value value);

  // Sets the execution state of record `index` on the engine and answers the record's variables. An index
  // without a record (the record control's, in a run without records) is set as it is, with no neighbours,
  // and answers the variables under every record alone.
  [[nodiscard]] corvane::Value Enter(long long index);

 private:
  EvalEngine& engine_;
  corvane::Value variables_;
  corvane::Value records_;
  std::size_t total_;
  // One state hash serves every record: the --state file's keys, then the record's place and neighbours,
  // replaced in place per record (the engine merges it into a state of its own when it is set).
  corvane::Value state_;
};

// The record's variables: its fields over the variables under every record (`base`).
[[nodiscard]] corvane::Value RecordVariables(const corvane::Value& base, const corvane::Value& record);

}  // namespace corvane_tool
