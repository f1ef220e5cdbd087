#include "RecordsRun.h"

#include <ostream>
#include <string>
#include <vector>

#include "JsonInput.h"
#include "JsonOutput.h"
#include "ProgressBar.h"
#include "Utf8.h"
#include "platform/ConsoleErrorBlock.h"
#include "platform/RuntimeError.h"

namespace corvane_tool {
namespace {

using corvane::Value;

struct RecordLine {
  std::size_t lineNumber = 0;  // 1-based line of the file
  std::string_view text;
};

// The non-blank lines of the file; a line may end in CR LF.
std::vector<RecordLine> RecordLines(std::string_view bytes) {
  std::vector<RecordLine> lines;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!corvane::IsBlank(line)) lines.push_back({lineNumber, line});
  }
  return lines;
}

// The state for record `index` of `records`: the --state file with the record position and neighbours.
Value RecordState(const Value& baseState, const corvane::Array& records, std::size_t index, std::size_t total) {
  Value state = corvane::HashMerge(baseState, Value());
  corvane::Hash& hash = *state.HashRef();
  hash.Set("nIndiceRegistro", Value::Integer(double(index)));
  hash.Set("nTotalRegistros", Value::Integer(double(total)));
  hash.Set("hRegistroAnterior", index > 0 ? records[index - 1] : Value::NewHash());
  hash.Set("hRegistroSiguiente", index + 1 < records.size() ? records[index + 1] : Value::NewHash());
  return state;
}

class RecordsReport {
 public:
  RecordsReport(const EvalOptions& options, const EvalInputs& inputs, std::string_view recordsName,
                std::string_view recordsBytes, EvalEngine& engine, std::ostream& out, std::ostream& err)
      : options_(options),
        inputs_(inputs),
        recordsName_(recordsName),
        lines_(RecordLines(recordsBytes)),
        engine_(engine),
        out_(out),
        err_(err) {}

  int Run() {
    // The engine keeps the option hash by reference, so records appended to the shared array below are seen
    // by Sum() without setting the options again.
    Value opciones = corvane::HashMerge(inputs_.opciones, Value());
    opciones.HashRef()->Set("aRegistrosDetalleRuntime", records_);
    engine_.SetOpciones(opciones);
    ProgressBar progress(err_, options_.progress, lines_.size());
    if (!lines_.empty() && !ReadRecord(0)) return kExitUsage;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // Record i+1 is record i's next record, so it is read first.
      if (i + 1 < lines_.size() && !ReadRecord(i + 1)) {
        progress.Finish();
        return kExitUsage;
      }
      if (const int code = EvaluateRecord(i); code != kExitOk) {
        progress.Finish();
        return code;
      }
      progress.Update(i + 1);
    }
    progress.Finish();
    return kExitOk;
  }

 private:
  bool ReadRecord(std::size_t index) {
    const RecordLine& line = lines_[index];
    corvane_tool::JsonParseResult parsed = ParseJsonObject(line.text);
    if (!parsed.ok) {
      err_ << "corvane eval: " << SanitizeUtf8(std::string(recordsName_)) << ": line " << line.lineNumber
           << ", column " << parsed.column << ": " << SanitizeUtf8(parsed.message) << '\n';
      return false;
    }
    records_.ArrayRef()->push_back(std::move(parsed.value));
    return true;
  }

  int EvaluateRecord(std::size_t index) {
    const corvane::Array& records = *records_.ArrayRef();
    engine_.SetEstadoEjecucion(RecordState(inputs_.estado, records, index, lines_.size()));
    const Value variables = options_.varsFile.empty() ? records[index]
                                                      : corvane::HashMergeVariables(inputs_.variables, records[index]);
    std::string output = options_.json ? "{\"record\":" + std::to_string(index + 1) + ",\"results\":["
                                       : "record " + std::to_string(index + 1) + " of " +
                                             std::to_string(lines_.size()) + " (line " +
                                             std::to_string(lines_[index].lineNumber) + ")\n";
    for (std::size_t f = 0; f < options_.formulas.size(); ++f) {
      const std::string& formula = options_.formulas[f];
      Value result;
      try {
        result = engine_.Evaluate(formula, variables, options_.condition);
      } catch (const corvane::RuntimeError& error) {
        out_.flush();
        err_ << corvane::ConsoleErrorBlock(error);
        err_.flush();
        return kExitRuntimeError;
      }
      const std::string lastError = engine_.LastError();
      if (options_.json) {
        if (f > 0) output += ',';
        output += FormulaResultJson(formula, result, lastError);
      } else {
        output += "  " + ReadableResultLine(formula, result, lastError) + '\n';
      }
    }
    if (options_.json) output += "]}\n";
    // Flushed per record: a later malformed line or runtime error keeps everything printed so far.
    if (!(out_ << output).flush()) {
      err_ << "corvane eval: cannot write the results\n";
      return kExitUsage;
    }
    return kExitOk;
  }

  const EvalOptions& options_;
  const EvalInputs& inputs_;
  std::string_view recordsName_;
  std::vector<RecordLine> lines_;
  EvalEngine& engine_;
  std::ostream& out_;
  std::ostream& err_;
  Value records_ = Value::NewArray();
};

}  // namespace

int RunRecords(const EvalOptions& options, const EvalInputs& inputs, std::string_view recordsName,
               std::string_view recordsBytes, EvalEngine& engine, std::ostream& out, std::ostream& err) {
  return RecordsReport(options, inputs, recordsName, recordsBytes, engine, out, err).Run();
}

}  // namespace corvane_tool
