// Functions answered from the run's options rather than from the current record: the running sum over the
// detail records, the answers given to prompts before the run, and the project's directory and file.
#include <algorithm>
#include <cmath>

#include "evaluador/FunctionCatalogue.h"
#include "evaluador/GroupTotals.h"
#include "evaluador/Routes.h"
#include "evaluador/Rules.h"
#include "evaluador/RunningSums.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "platform/PathSeparator.h"

namespace corvane {

namespace {

bool IsSeparatorOrDrive(char c) { return c == '\\' || c == '/' || c == ':'; }

// Everything up to and including the last "\", "/" or ":"; "" when there is none.
std::string DirectoryPart(std::string_view path) {
  const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparatorOrDrive);
  return std::string(path.substr(0, static_cast<std::size_t>(path.rend() - last)));
}

struct GroupArguments {
  std::string_view expression;  // empty for GroupCount
  std::string_view key;
};

// The value expression and the group key of a call, trimmed; none when one that the function reads is blank.
std::optional<GroupArguments> GroupArgumentsOf(GroupFunction function, std::span<const std::string_view> arguments) {
  const auto at = [&](std::size_t i) { return i < arguments.size() ? TrimView(arguments[i]) : std::string_view(); };
  const GroupArguments read = ReadsValues(function) ? GroupArguments{at(0), at(1)} : GroupArguments{{}, at(0)};
  if (IsBlank(read.key) || (ReadsValues(function) && IsBlank(read.expression))) return std::nullopt;
  return read;
}

// A call without its key or value is refused as the library refuses a call it cannot answer.
std::string GroupRejectionText(GroupFunction function) {
  return "[Funcion " + std::string(FindFunctionFacts(GroupFunctionKey(function))->name) + " no valida]";
}

}  // namespace

// Sum over detail records: the running total carried from record to record where it provably equals the
// definition (RunningSums.cpp), the definition itself everywhere else.
Value TEvaluadorFormulas::Sum(std::string_view expresion, const Value& variables) {
  const Hash* options = hOpciones.IfHash();
  const Value* found = options != nullptr ? HashLookup(*options, "aRegistrosDetalleRuntime") : nullptr;
  const Value records = found != nullptr ? *found : Value();
  const Array* elements = records.IfArray();
  if (IsBlank(expresion) || elements == nullptr || elements->empty()) return SumByDefinition(expresion, variables);
  if (runningSums_ == nullptr) runningSums_ = std::make_unique<RunningSums>(*this);
  const std::size_t count = RecordsSummed(elements->size(), StateWholeNumber("nIndiceRegistro", -1));
  if (std::optional<Value> total =
          runningSums_->Total(TrimView(expresion), records.ArrayRef(), count, VariablesOrEmpty(variables))) {
    return std::move(*total);
  }
  return SumByDefinition(expresion, variables);
}

std::uint64_t EngineRoutes::SumShareEvaluations(const TEvaluadorFormulas& engine) {
  return engine.runningSums_ != nullptr ? engine.runningSums_->SharesEvaluated() : 0;
}

Value EngineRoutes::SumByDefinition(TEvaluadorFormulas& engine, std::string_view expression, const Value& variables) {
  return engine.SumByDefinition(expression, variables);
}

// The running sum of an expression over the detail records up to and including the current one. Each record
// is evaluated with a copy of the current variables into which the record's values are written under their
// own names, exactly as spelled; its formula variables are its own (another record's, not the current one's).
Value TEvaluadorFormulas::SumByDefinition(std::string_view expresion, const Value& variables) {
  const Value records = HashGet(hOpciones, "aRegistrosDetalleRuntime", Value::NewArray());
  const Value formula{Trim(expresion)};
  const Value& vars = VariablesOrEmpty(variables);
  if (formula.Text().empty()) return Value(0);

  const Array* elements = records.IfArray();
  if (elements == nullptr || elements->empty()) {
    const Value result = EvaluarFormula(formula, vars);
    return EsNumerico(result) ? Value(NumericReading(result)) : Value(0);
  }
  const std::size_t count = RecordsSummed(elements->size(), StateWholeNumber("nIndiceRegistro", -1));
  NumberValue total{0.0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    const Value& record = (*elements)[i];
    if (!record.IsHash()) continue;
    const Value merged = HashMerge(vars, record);
    AnotherRecordScope anotherRecord(*this);
    AddNumericShare(total, EvaluarFormula(formula, merged));
  }
  return WholeToInteger(total);
}

// A total per group: carried from record to record where it provably equals the definition (RunningSums.cpp),
// the definition itself everywhere else. A failed key or value is answered as the error value it is.
Value TEvaluadorFormulas::Group(GroupFunction function, std::span<const std::string_view> argumentos,
                                const Value& variables) {
  const std::optional<GroupArguments> arguments = GroupArgumentsOf(function, argumentos);
  if (!arguments) return ErrorValue(Value(GroupRejectionText(function)));
  const Hash* options = hOpciones.IfHash();
  const Value* found = options != nullptr ? HashLookup(*options, "aRegistrosDetalleRuntime") : nullptr;
  const Value records = found != nullptr ? *found : Value();
  const Array* elements = records.IfArray();
  if (elements == nullptr || elements->empty()) {
    return GroupByDefinition(function, arguments->expression, arguments->key, variables);
  }
  if (runningSums_ == nullptr) runningSums_ = std::make_unique<RunningSums>(*this);
  const std::size_t count = RecordsSummed(elements->size(), StateWholeNumber("nIndiceRegistro", -1));
  if (std::optional<Value> answer = runningSums_->Group(function, arguments->expression, arguments->key,
                                                        records.ArrayRef(), count, VariablesOrEmpty(variables))) {
    return IsErrorText(*answer) ? ErrorValue(*answer) : std::move(*answer);
  }
  return GroupByDefinition(function, arguments->expression, arguments->key, variables);
}

Value EngineRoutes::GroupByDefinition(TEvaluadorFormulas& engine, GroupFunction function,
                                      std::span<const std::string_view> arguments, const Value& variables) {
  const std::optional<GroupArguments> read = GroupArgumentsOf(function, arguments);
  if (!read) return engine.ErrorValue(Value(GroupRejectionText(function)));
  return engine.GroupByDefinition(function, read->expression, read->key, variables);
}

std::uint64_t EngineRoutes::GroupRecordEvaluations(const TEvaluadorFormulas& engine) {
  return engine.runningSums_ != nullptr ? engine.runningSums_->GroupRecordsEvaluated() : 0;
}

// The detail records walked from the first up to the current one, each record's key and value evaluated as
// Sum evaluates a record; GroupTotal reads on to the last record of the current record's group. The evaluations
// leave the last error as it was: what failed is the answer, and then the last error.
Value TEvaluadorFormulas::GroupByDefinition(GroupFunction function, std::string_view expression, std::string_view key,
                                            const Value& variables) {
  const Value records = HashGet(hOpciones, "aRegistrosDetalleRuntime", Value::NewArray());
  const Value& vars = VariablesOrEmpty(variables);
  const Value keyFormula{std::string(key)};
  const Value valueFormula{std::string(expression)};
  const bool readsValues = ReadsValues(function);
  const std::string lastErrorBefore = cLastError;
  GroupWalk walk;
  const Array* elements = records.IfArray();
  if (elements == nullptr || elements->empty()) {
    // Without detail records the current variables are the run's one record.
    Value recordKey = EvaluarFormula(keyFormula, vars);
    const Value value = readsValues ? EvaluarFormula(valueFormula, vars) : Value();
    walk.Add(std::move(recordKey), readsValues ? &value : nullptr);
  } else {
    const std::size_t count = RecordsSummed(elements->size(), StateWholeNumber("nIndiceRegistro", -1));
    const std::size_t end = function == GroupFunction::Total ? elements->size() : count;
    // Past the work limit every evaluation is cut off and the whole formula answers the limit's text.
    for (std::size_t i = 0; i < end && stop_ == WorkStop::None; ++i) {
      const Value& record = (*elements)[i];
      if (!record.IsHash()) continue;
      if (i >= count && !walk.key) break;  // no current record, so no group to read on in
      const Value merged = HashMerge(vars, record);
      AnotherRecordScope anotherRecord(*this);
      Value recordKey = EvaluarFormula(keyFormula, merged);
      if (i >= count && walk.Starts(recordKey)) break;
      const Value value = readsValues ? EvaluarFormula(valueFormula, merged) : Value();
      walk.Add(std::move(recordKey), readsValues ? &value : nullptr);
    }
  }
  cLastError = lastErrorBefore;
  Value answer = walk.Answer(function);
  return IsErrorText(answer) ? ErrorValue(answer) : answer;
}

// AskString(prompt, unused, default, maximum length): the answer given for the prompt before the run, or
// the default, cut to the maximum length in bytes. The second argument is never evaluated.
Value TEvaluadorFormulas::AskString(std::span<const std::string_view> argumentos, const Value& variables) {
  const Value& vars = VariablesOrEmpty(variables);
  const auto argument = [&](std::size_t position, const char* missing) {
    return EvaluarFormula(Value(position <= argumentos.size() ? argumentos[position - 1] : std::string_view(missing)),
                          vars);
  };
  const std::string prompt = ValorAString(argument(1, "\"\""));
  std::string answer = ValorAString(argument(3, "\"\""));
  const Value answers = HashGet(hOpciones, "hAskStringValues", Value::NewHash());

  const Value limitValue = argument(4, "0");
  long long limit = 0;
  if (EsNumerico(limitValue)) {
    const double whole = std::trunc(NumericReading(limitValue).value);
    if (whole > 0) limit = whole >= 9.0e18 ? static_cast<long long>(9.0e18) : static_cast<long long>(whole);
  }
  if (HashHasKey(answers, prompt)) answer = ValorAString(HashGet(answers, prompt));
  if (limit > 0 && static_cast<unsigned long long>(limit) < answer.size())
    answer.resize(static_cast<std::size_t>(limit));
  return Value(std::move(answer));
}

// ProjectPath() is the project's directory with one separator of the platform at the end; ProjectPath(.T.)
// the full path of the project file, or the directory and file name when no full path is configured.
Value TEvaluadorFormulas::ProjectPath(std::span<const std::string_view> argumentos, const Value& variables) {
  bool fullPath = false;
  const std::string filePath = Trim(ValorAString(HashGet(hOpciones, "cProjectFilePath", Value(""))));
  std::string directory = Trim(ValorAString(HashGet(hOpciones, "cProjectPath", Value(""))));
  const std::string fileName = Trim(ValorAString(HashGet(hOpciones, "cProjectFileName", Value(""))));

  if (!argumentos.empty() && !IsBlank(argumentos.front())) {
    const Value flag = EvaluarFormula(Value(argumentos.front()), VariablesOrEmpty(variables));
    fullPath = flag.IsLogical() ? flag.Logical() : rules::ConditionWord(ValorAString(flag)).value_or(false);
  }
  if (IsBlank(directory) && !IsBlank(filePath)) directory = DirectoryPart(filePath);
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
  if (!IsBlank(directory)) directory += kPathSeparator;

  if (!fullPath) return Value(directory);
  if (!IsBlank(filePath)) return Value(filePath);
  return Value(directory + fileName);
}

}  // namespace corvane
