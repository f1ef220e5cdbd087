#include "eval/RecordsRun.h"

#include <array>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "eval/ReadableResults.h"
#include "eval/ReportRun.h"
#include "eval/ResultErrors.h"
#include "explain/ErrorHints.h"
#include "formats/CsvOutput.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/PrintableText.h"
#include "platform/ConsoleErrorBlock.h"
#include "platform/RuntimeError.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

void AppendNumber(std::string& out, std::size_t number) {
  std::array<char, 24> digits;
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), end);
}

// A formula as the run evaluates and prints it for every record: its text value, made once, and the fixed
// start of its result (the JSON string of the formula, or its readable line up to the value).
struct RunFormula {
  Value text;
  std::string printed;
};

std::vector<RunFormula> RunFormulas(const EvalOptions& options) {
  std::vector<RunFormula> formulas;
  formulas.reserve(options.formulas.size());
  for (std::size_t i = 0; i < options.formulas.size(); ++i) {
    const std::string& formula = options.formulas[i];
    const std::string label = i < options.labels.size() && !options.labels[i].empty()
                                  ? PrintableText(options.labels[i]) + ": "
                                  : std::string();
    formulas.push_back(
        {Value(formula), options.json ? JsonString(formula) : "  " + label + PrintableText(formula) + " => "});
  }
  return formulas;
}

class RecordsReport {
 public:
  RecordsReport(const EvalOptions& options, const EvalInputs& inputs, std::string_view recordsName, RecordLines& lines,
                std::size_t count, RecordParser& parser, EvalEngine& engine, std::ostream& out, std::ostream& err)
      : options_(options),
        recordsName_(recordsName),
        lines_(lines),
        total_(count),
        parser_(parser),
        formulas_(RunFormulas(options)),
        engine_(engine),
        out_(out),
        err_(err),
        run_(engine, inputs, records_, count) {
    records_.ArrayRef()->reserve(total_);
  }

  int Run() {
    if (options_.csv) {
      std::vector<std::string> header{"record"};
      const std::vector<std::string> columns = ColumnNames(options_);
      header.insert(header.end(), columns.begin(), columns.end());
      out_ << CsvRow(header) << '\n';
    }
    ProgressBar progress(err_, options_.progress, total_);
    if (total_ > 0 && !ReadRecord(0)) return ReportInputProblem(progress);
    for (std::size_t i = 0; i < total_; ++i) {
      // Record i+1 is record i's next record, so it is read first. When it cannot be read, record i is still
      // evaluated, as the last record the run has, before the problem ends the run.
      const bool nextRead = i + 1 >= total_ || ReadRecord(i + 1);
      if (const int code = EvaluateRecord(i); code != kExitOk) {
        progress.Finish();
        return code;
      }
      if (!nextRead) return ReportInputProblem(progress);
      progress.Update(i + 1);
    }
    progress.Finish();
    if (options_.strict && failures_.count() > 0) {
      failures_.Print(err_);
      return kExitErrorResults;
    }
    return kExitOk;
  }

 private:
  int ReportInputProblem(ProgressBar& progress) {
    progress.Finish();
    err_ << inputProblem_;
    return kExitUsage;
  }

  // Reads and parses the next record; on failure the message waits in inputProblem_.
  bool ReadRecord(std::size_t index) {
    RecordLines::Line line;
    const std::string name = corvane::SanitizeUtf8(std::string(recordsName_));
    if (!lines_.Next(line)) {
      inputProblem_ =
          "corvane eval: " + std::string(lines_.Failed() ? "cannot read " : "") + name +
          (lines_.Failed() ? ": read error" : ": the file changed while it was read (fewer records than counted)") +
          "\n";
      return false;
    }
    JsonParseResult parsed = parser_.Parse(line.text);
    if (!parsed.ok) {
      inputProblem_ = "corvane eval: " + name + ": " + FaultPlace(line.number, parsed) + ": " +
                      corvane::SanitizeUtf8(parsed.message) + "\n";
      return false;
    }
    records_.ArrayRef()->push_back(std::move(parsed.value));
    lineNumbers_[index % lineNumbers_.size()] = line.number;
    return true;
  }

  void AppendRecordHeader(std::size_t index) {
    if (options_.csv) {
      AppendNumber(output_, index + 1);
      return;
    }
    if (options_.json) {
      output_.append("{\"record\":");
      AppendNumber(output_, index + 1);
      output_.append(",\"results\":[");
      return;
    }
    output_.append("record ");
    AppendNumber(output_, index + 1);
    output_.append(" of ");
    AppendNumber(output_, total_);
    output_.append(" (line ");
    AppendNumber(output_, lineNumbers_[index % lineNumbers_.size()]);
    output_.append(")\n");
  }

  void AppendResult(std::size_t f, const Value& result, const std::string& lastError, const std::string& hint,
                    const std::string& warning) {
    const RunFormula& formula = formulas_[f];
    if (options_.csv) {
      output_.push_back(',');
      output_.append(CsvField(corvane::SanitizeUtf8(CsvValue(result))));
      return;
    }
    if (options_.json) {
      if (f > 0) output_.push_back(',');
      AppendFormulaResultJson(output_, formula.printed, result, lastError);
      return;
    }
    output_.append(formula.printed);
    AppendReadableResult(output_, result, lastError, hint, warning);
    output_.push_back('\n');
  }

  int EvaluateRecord(std::size_t index) {
    const Value variables = run_.Enter(static_cast<long long>(index));
    output_.clear();
    AppendRecordHeader(index);
    for (std::size_t f = 0; f < formulas_.size(); ++f) {
      Value result;
      engine_.ResetLastError();  // each result reports the error of its own evaluation
      try {
        result = engine_.Evaluate(formulas_[f].text, variables, options_.condition);
      } catch (const corvane::RuntimeError& error) {
        out_.flush();
        err_ << corvane::ConsoleErrorBlock(error);
        err_.flush();
        return kExitRuntimeError;
      }
      const std::string& lastError = engine_.LastError();
      std::string hint;
      std::string warning;
      if (const std::string failure = FailureOf(result, lastError); !failure.empty()) {
        failures_.Add("record " + std::to_string(index + 1) + " (line " +
                          std::to_string(lineNumbers_[index % lineNumbers_.size()]) + ")",
                      f < options_.labels.size() ? options_.labels[f] : std::string(), options_.formulas[f], failure);
        if (!options_.json && !options_.csv) hint = hints_.For(options_.formulas[f], failure, variables);
      } else if (!options_.json && !options_.csv) {
        warning = hints_.WarningFor(options_.formulas[f], variables);
      }
      AppendResult(f, result, lastError, hint, warning);
    }
    if (options_.json) output_.append("]}\n");
    if (options_.csv) output_.push_back('\n');
    // Flushed per record: a later malformed line or runtime error keeps everything printed so far.
    if (!out_.write(output_.data(), static_cast<std::streamsize>(output_.size())).flush()) {
      err_ << "corvane eval: cannot write the results\n";
      return kExitUsage;
    }
    return kExitOk;
  }

  const EvalOptions& options_;
  std::string_view recordsName_;
  RecordLines& lines_;
  std::size_t total_;
  RecordParser& parser_;
  std::vector<RunFormula> formulas_;
  EvalEngine& engine_;
  std::ostream& out_;
  std::ostream& err_;
  Value records_ = Value::NewArray();  // the records read so far, the detail records of the run
  ReportRun run_;
  std::array<std::size_t, 2> lineNumbers_{};  // file lines of the record being evaluated and of the one read ahead
  std::string output_;                        // one record's output, its room kept from record to record
  std::string inputProblem_;                  // why the record read last could not be read
  StrictReport failures_;
  ErrorHints hints_;
};

}  // namespace

int RunRecords(const EvalOptions& options, const EvalInputs& inputs, std::string_view recordsName, RecordLines& lines,
               std::size_t count, RecordParser& parser, EvalEngine& engine, std::ostream& out, std::ostream& err) {
  return RecordsReport(options, inputs, recordsName, lines, count, parser, engine, out, err).Run();
}

}  // namespace corvane_tool
