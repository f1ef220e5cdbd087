#include "eval/EvalCommand.h"

#include <iterator>
#include <ostream>
#include <system_error>
#include <utility>

#include "cli/ExitCodes.h"
#include "eval/EvalInputs.h"
#include "eval/ReadableResults.h"
#include "eval/RecordsRun.h"
#include "eval/ResultErrors.h"
#include "explain/ErrorHints.h"
#include "formats/CsvOutput.h"
#include "formats/CsvRecords.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/PrintableText.h"
#include "formats/RecordLines.h"
#include "formats/RecordsFile.h"
#include "formats/TemplateFile.h"
#include "platform/ConsoleErrorBlock.h"
#include "platform/RuntimeError.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

// While the command runs, a runtime error must reach it as an exception, whatever handler the host process
// installed: the command prints the console error block itself and still answers an exit code.
class ThrowingRuntimeErrors {
 public:
  ThrowingRuntimeErrors() : saved_(corvane::GetRuntimeErrorHandler()) { corvane::SetRuntimeErrorHandler(nullptr); }
  ~ThrowingRuntimeErrors() { corvane::SetRuntimeErrorHandler(saved_); }
  ThrowingRuntimeErrors(const ThrowingRuntimeErrors&) = delete;
  ThrowingRuntimeErrors& operator=(const ThrowingRuntimeErrors&) = delete;

 private:
  corvane::RuntimeErrorHandler saved_;
};

bool UsageProblem(const EvalOptions& options, std::ostream& err) {
  const int fromStandardInput = int(options.varsFile == "-") + int(options.optionsFile == "-") +
                                int(options.stateFile == "-") + int(options.recordsFile == "-") +
                                int(options.formulasFile == "-") + int(options.templateFile == "-");
  if (fromStandardInput > 1) {
    err << "corvane eval: only one of --vars, --options, --state, --records, --formulas and --template may read the "
           "standard input ('-')\n";
    return true;
  }
  if (options.json && options.csv) {
    err << "corvane eval: --json and --csv cannot be combined\n";
    return true;
  }
  if (!options.recordsFormat.empty() && options.recordsFormat != "jsonl" && options.recordsFormat != "csv") {
    err << "corvane eval: --records-format is jsonl or csv\n";
    return true;
  }
  if (options.formulas.empty() && options.formulasFile.empty() && options.templateFile.empty()) {
    err << "corvane eval: no formula given\n";
    return true;
  }
  return false;
}

}  // namespace

int RunEval(const EvalOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  return RunEval(options, MakeFormulaEngine, in, out, err);
}

int RunEval(const EvalOptions& options, const std::string& filesRoot, std::istream& in, std::ostream& out,
            std::ostream& err) {
  if (filesRoot.empty()) return RunEval(options, MakeFormulaEngine, in, out, err);
  corvane::FilePolicy confined;
  try {
    confined = corvane::FilePolicy::Beneath(filesRoot);
  } catch (const std::system_error& e) {
    err << "corvane eval: --files-root: " << corvane::SanitizeUtf8(e.what()) << '\n';
    return kExitUsage;
  }
  const auto makeConfined = [&confined] { return MakeConfinedFormulaEngine(confined); };
  return RunEval(options, makeConfined, in, out, err);
}

std::vector<std::string> FormulaLines(std::string_view text) {
  std::vector<std::string> formulas;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsBlankLine(line)) formulas.emplace_back(line);
  }
  return formulas;
}

namespace {

bool AddFormulasFile(const EvalOptions& given, std::istream& in, EvalOptions& options, std::ostream& err);

// The formulas of the command line, then those of the formulas file, then the template's fields; the
// template's formula variables join the variables.
bool GatherFormulas(const EvalOptions& given, std::istream& in, EvalOptions& options, EvalInputs& inputs,
                    std::ostream& err) {
  options = given;
  if (!AddFormulasFile(given, in, options, err)) return false;
  options.labels.assign(options.formulas.size(), "");
  if (given.templateFile.empty()) return true;
  TemplateFormulas formulas;
  std::string message;
  if (!LoadTemplateFile(given.templateFile, in, formulas, message)) {
    err << "corvane eval: " << corvane::SanitizeUtf8(message) << '\n';
    return false;
  }
  inputs.variables = corvane::HashMerge(inputs.variables, formulas.formulaVariables);
  options.formulas.insert(options.formulas.end(), formulas.fieldFormulas.begin(), formulas.fieldFormulas.end());
  options.labels.insert(options.labels.end(), formulas.fieldNames.begin(), formulas.fieldNames.end());
  if (options.formulas.empty()) {
    err << "corvane eval: the template has formula variables only; give the formulas to evaluate\n";
    return false;
  }
  return true;
}

bool AddFormulasFile(const EvalOptions& given, std::istream& in, EvalOptions& options, std::ostream& err) {
  if (given.formulasFile.empty()) return true;
  const FileReadResult file = ReadInputFile(given.formulasFile, in);
  const std::string name = given.formulasFile == "-" ? std::string("formulas file (standard input)")
                                                     : "formulas file '" + given.formulasFile + "'";
  if (!file.ok) {
    err << "corvane eval: cannot read " << corvane::SanitizeUtf8(name) << ": " << file.message << '\n';
    return false;
  }
  std::vector<std::string> read = FormulaLines(file.bytes);
  if (read.empty()) {
    err << "corvane eval: " << corvane::SanitizeUtf8(name) << " holds no formulas\n";
    return false;
  }
  options.formulas.insert(options.formulas.end(), std::make_move_iterator(read.begin()),
                          std::make_move_iterator(read.end()));
  return true;
}

RecordsSource RecordsSourceOf(const EvalOptions& options) {
  return {options.recordsFile,
          options.recordsFormat,
          options.dateColumns,
          {options.csvDelimiter, options.decimalComma, options.dateFormat}};
}

}  // namespace

int RunEval(const EvalOptions& given, const std::function<std::unique_ptr<EvalEngine>()>& makeEngine, std::istream& in,
            std::ostream& out, std::ostream& err) {
  if (UsageProblem(given, err)) return kExitUsage;
  EvalInputs inputs;
  if (!LoadEvalInputs("eval", given.varsFile, given.optionsFile, given.stateFile, in, inputs, err)) return kExitUsage;
  EvalOptions options;
  if (!GatherFormulas(given, in, options, inputs, err)) return kExitUsage;

  // The records file is opened and its records counted now, so that an unreadable file leaves no engine
  // behind; it is parsed as the run goes.
  OpenedRecords records;
  if (!options.recordsFile.empty() && !OpenRecords(RecordsSourceOf(options), in, "eval", records, err)) {
    return kExitUsage;
  }

  const ThrowingRuntimeErrors throwing;
  std::unique_ptr<EvalEngine> engine = makeEngine();
  if (records.lines != nullptr) {
    return RunRecords(options, inputs, RecordsFileName(options.recordsFile), *records.lines, records.count,
                      *records.parser, *engine, out, err);
  }
  if (!options.optionsFile.empty()) engine->SetOpciones(inputs.options);
  if (!options.stateFile.empty()) engine->SetEstadoEjecucion(inputs.state);

  StrictReport failures;
  ErrorHints hints;
  std::vector<std::string> csvCells;
  if (options.csv) out << CsvRow(ColumnNames(options)) << '\n';
  for (std::size_t index = 0; index < options.formulas.size(); ++index) {
    const std::string& formula = options.formulas[index];
    Value result;
    engine->ResetLastError();
    try {
      result = engine->Evaluate(Value(formula), inputs.variables, options.condition);
    } catch (const corvane::RuntimeError& error) {
      out.flush();
      err << corvane::ConsoleErrorBlock(error);
      err.flush();
      return kExitRuntimeError;
    }
    const std::string lastError = engine->LastError();
    std::string hint;
    std::string warning;
    const bool readable = !options.json && !options.csv;
    if (const std::string failure = FailureOf(result, lastError); !failure.empty()) {
      failures.Add("", options.labels[index], formula, failure);
      if (readable) hint = hints.For(formula, failure, inputs.variables);
    } else if (readable) {
      warning = hints.WarningFor(formula, inputs.variables);
    }
    if (options.csv) {
      csvCells.push_back(CsvValue(result));
      continue;
    }
    const std::string& label = options.labels[index];
    out << (options.json ? FormulaResultJson(formula, result, lastError)
                         : (label.empty() ? "" : PrintableText(label) + ": ") +
                               ReadableResultLine(formula, result, lastError, hint, warning))
        << '\n';
  }
  if (options.csv) out << CsvRow(csvCells) << '\n';
  // A full disk must not pass for a complete run.
  if (!out.flush()) {
    err << "corvane eval: cannot write the results\n";
    return kExitUsage;
  }
  if (options.strict && failures.count() > 0) {
    failures.Print(err);
    return kExitErrorResults;
  }
  return kExitOk;
}

}  // namespace corvane_tool
