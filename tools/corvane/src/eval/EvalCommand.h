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

#include "cli/ExitCodes.h"
#include "value/Value.h"

namespace corvane_tool {

struct EvalOptions {
  std::string varsFile;     // "" when not given; "-" for the standard input
  std::string optionsFile;
  std::string stateFile;
  bool condition = false;   // evaluate with EvaluarCondicion instead of EvaluarFormula
  bool json = false;        // one JSON object per formula instead of a readable line
  std::vector<std::string> formulas;
  std::string recordsFile;  // "" for a single evaluation; else one JSON object per line, a report run
  bool progress = false;    // the error stream is a terminal: a records run may draw a progress bar there
  bool strict = false;      // exit with kExitErrorResults when any evaluation recorded an error, naming them
  std::string formulasFile{};  // "" when not given; else one formula per non-blank line, after `formulas`
  bool csv = false;            // results as CSV: a header of the formulas, then one row per evaluation
  std::string recordsFormat{};  // "jsonl" or "csv"; "" decides by the records file's name (".csv")
  std::vector<std::string> dateColumns{};  // CSV records: columns read as dates (YYYY-MM-DD)
  std::string templateFile{};  // "" when not given; else named formulas (TemplateFile.h), evaluated after the rest
  std::vector<std::string> labels{};  // per formula: the template field's name, or "" (filled by the command)
  char csvDelimiter = 0;              // CSV records: ',', ';', '\t' or '|'; 0 detects ';' from the header
  bool decimalComma = false;          // CSV records: numbers written 1.234,56
  std::string dateFormat{};           // CSV records: how date columns are written ("" for YYYY-MM-DD)
};

// The input files, read before anything is evaluated.
struct EvalInputs {
  corvane::Value variables = corvane::Value::NewHash();
  corvane::Value opciones;  // nil when no file was given
  corvane::Value estado;
};

// What `eval` asks of an engine. The tool runs the formula engine through MakeFormulaEngine; tests put an
// engine of their own in its place to drive the command's own logic.
class EvalEngine {
 public:
  virtual ~EvalEngine() = default;
  virtual void SetOpciones(const corvane::Value& opciones) = 0;
  virtual void SetEstadoEjecucion(const corvane::Value& estado) = 0;
  // EvaluarFormula, or EvaluarCondicion when `condition`, of the formula text (a text value, which a run
  // makes once and passes for every record); may throw corvane::RuntimeError.
  virtual corvane::Value Evaluate(const corvane::Value& formula, const corvane::Value& variables, bool condition) = 0;
  [[nodiscard]] virtual const std::string& LastError() const = 0;
  // Clears the last error, so that the next evaluation's error is its own (ResetLastError).
  virtual void ResetLastError() = 0;
};

// A TEvaluadorFormulas made with New and Create.
[[nodiscard]] std::unique_ptr<EvalEngine> MakeFormulaEngine();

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

// The value as one CSV cell (unquoted): the text form of texts and numbers, true/false, ISO dates and
// timestamps, arrays and hashes as JSON, "" for nil.
[[nodiscard]] std::string CsvValue(const corvane::Value& value);
// The column name of each formula: its template field's name, or the formula itself.
[[nodiscard]] std::vector<std::string> ColumnNames(const EvalOptions& options);
// A row of CSV fields, without its line end.
[[nodiscard]] std::string CsvRow(const std::vector<std::string>& cells);

// The value as one readable phrase: `number 2.50`, `text "VIP"`, `date 2026-06-29`.
[[nodiscard]] std::string ReadableValue(const corvane::Value& value);
// The text on one printable line: valid UTF-8, line breaks and other control bytes escaped.
[[nodiscard]] std::string PrintableText(const std::string& text);

// The readable line of one result, without its line end: `10 / 4 => number 2.50`; a hint, when given,
// follows the error: `X => text "[Variable no encontrada: X]"; last error: [...]; hint: no variable ...`, and
// a warning follows a result that did not fail but whose formula the lint finds likely mistaken:
// `FAC.DATE + 30 => text "03/02/2630"; warning: "FAC.DATE" is a date: ...`.
[[nodiscard]] std::string ReadableResultLine(const std::string& formula, const corvane::Value& value,
                                             const std::string& lastError, const std::string& hint = "",
                                             const std::string& warning = "");

}  // namespace corvane_tool
