// `corvane eval`: evaluate formulas on one engine and print each result.
//
//   corvane eval [--vars FILE] [--options FILE] [--state FILE] [--condition] [--json] FORMULA...
//   corvane eval --records FILE.jsonl [...] FORMULA...      (a report run over sample records: RecordsRun.h)
//   corvane eval --formulas FILE [...]                      (formulas read from a file, one per line)
//
// One engine is built (New, Create); the options file is applied with SetOpciones, then the state file with
// SetEstadoEjecucion. The formulas are evaluated in the order given on that one engine, so its caches carry
// over from one formula to the next, each with the variables file as its variable hash. The engine's last
// error is cleared before every formula, so each result reports the error of its own evaluation. Exit codes:
// 0 after every formula was evaluated, 1 when a runtime error ended the run (the console error block goes to
// the error stream; lines already printed stay), 2 for bad usage or an unreadable or invalid input file or
// when the results could not be written, 4 under --strict when any evaluation recorded an error.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eval/EvalEngine.h"
#include "eval/EvalOptions.h"

namespace corvane_tool {

// Runs the command on a new formula engine. `in` serves the file named "-"; results go to `out`, messages
// and the console error block to `err`. Answers the exit code.
[[nodiscard]] int RunEval(const EvalOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
// The same with LoadFile and cv_MemoRead confined beneath `filesRoot` (--files-root); "" keeps the working
// directory's reach.
[[nodiscard]] int RunEval(const EvalOptions& options, const std::string& filesRoot, std::istream& in, std::ostream& out,
                          std::ostream& err);
// The same on the given engine, which the input files configure. The engine factory is called only once the
// input files have been read, so a bad file leaves no engine behind.
[[nodiscard]] int RunEval(const EvalOptions& options, const std::function<std::unique_ptr<EvalEngine>()>& makeEngine,
                          std::istream& in, std::ostream& out, std::ostream& err);

// The formulas of a formulas file: one per line, a final "\r" dropped, blank lines skipped.
[[nodiscard]] std::vector<std::string> FormulaLines(std::string_view text);

}  // namespace corvane_tool
