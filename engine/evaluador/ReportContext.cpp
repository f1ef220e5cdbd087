// Functions about the report run itself, answered by the engine from its execution state: page numbers,
// the position of the current record, the neighbouring records and group changes, and the dispatcher that
// also routes paging by key, running sums, totals per group, prompts and the project path.
//
// These functions receive their argument texts unevaluated and evaluate what they need themselves, so that
// Previous and Next can evaluate an expression against another record's values.
#include <algorithm>
#include <array>

#include "evaluador/GroupTotals.h"
#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"

namespace corvane {

namespace {

enum class InternalFunction {
  Page,
  Pages,
  TotalPages,
  LastPage,
  PageBy,
  TotalPagesBy,
  LastPageBy,
  AskString,
  ProjectPath,
  Sum,
  Previous,
  Next,
  Recno,
  Reccount,
  GroupChanged,
  IsFirstRecord,
  IsLastRecord,
  GroupSum,
  GroupCount,
  GroupAvg,
  GroupMin,
  GroupMax,
  GroupTotal,
};

struct InternalName {
  std::string_view name;
  InternalFunction function;
};

constexpr std::array<InternalName, 23> kInternalNames{{
    {"PAGE", InternalFunction::Page},
    {"PAGES", InternalFunction::Pages},
    {"TOTALPAGES", InternalFunction::TotalPages},
    {"LASTPAGE", InternalFunction::LastPage},
    {"PAGEBY", InternalFunction::PageBy},
    {"TOTALPAGESBY", InternalFunction::TotalPagesBy},
    {"LASTPAGEBY", InternalFunction::LastPageBy},
    {"ASKSTRING", InternalFunction::AskString},
    {"PROJECTPATH", InternalFunction::ProjectPath},
    {"SUM", InternalFunction::Sum},
    {"PREVIOUS", InternalFunction::Previous},
    {"NEXT", InternalFunction::Next},
    {"RECNO", InternalFunction::Recno},
    {"RECCOUNT", InternalFunction::Reccount},
    {"GROUPCHANGED", InternalFunction::GroupChanged},
    {"ISFIRSTRECORD", InternalFunction::IsFirstRecord},
    {"ISLASTRECORD", InternalFunction::IsLastRecord},
    {GroupFunctionKey(GroupFunction::Sum), InternalFunction::GroupSum},
    {GroupFunctionKey(GroupFunction::Count), InternalFunction::GroupCount},
    {GroupFunctionKey(GroupFunction::Avg), InternalFunction::GroupAvg},
    {GroupFunctionKey(GroupFunction::Min), InternalFunction::GroupMin},
    {GroupFunctionKey(GroupFunction::Max), InternalFunction::GroupMax},
    {GroupFunctionKey(GroupFunction::Total), InternalFunction::GroupTotal},
}};

std::optional<InternalFunction> FindInternalFunction(std::string_view name) {
  for (const InternalName& entry : kInternalNames) {
    if (EqualsTrimUpper(name, entry.name)) return entry.function;
  }
  return std::nullopt;
}

// Record positions are whole numbers of any size, held as doubles: a run is never cut off at a type's range.
// Whether `record` names every variable of `current` (regardless of case and outer blanks), as two records of
// one layout do: then merging the record over the current variables leaves just the record's entries, in its
// order, and the record itself can stand for the merge.
bool NamesEveryVariable(const Hash& record, const Hash& current) {
  if (record.size() == current.size()) {
    bool sameKeys = true;
    for (std::size_t i = 0; sameKeys && i < record.size(); ++i) {
      sameKeys = record.entries()[i].first == current.entries()[i].first;
    }
    if (sameKeys) return true;
  }
  for (const auto& entry : current) {
    if (HashFindIgnoringCase(record, entry.first) == nullptr) return false;
  }
  return true;
}

// The variables another record is evaluated with: its values over the current ones, whatever the case of their
// names (HashMergeVariables), without building the merge when the record names every current variable.
Value VariablesOfRecord(const Value& current, const Value& record) {
  if (NamesEveryVariable(*record.IfHash(), *current.IfHash())) return record;
  return HashMergeVariables(current, record);
}

bool IsLastRecord(double index, double count) { return index >= 0 && count > 0 && index == count - 1; }

}  // namespace

bool TEvaluadorFormulas::EsFuncionInternaMotor(std::string_view name) { return FindInternalFunction(name).has_value(); }

Value TEvaluadorFormulas::ResolverFuncionInternaMotor(std::string_view name,
                                                      std::span<const std::string_view> argumentos,
                                                      const Value& variables) {
  ++contextReads_;
  const double index = StateWholeNumber("nIndiceRegistro", -1);
  const double count = StateWholeNumber("nTotalRegistros", 0);
  const std::optional<InternalFunction> function = FindInternalFunction(name);
  if (!function) return ErrorValue(Value(rules::NotImplementedText(name)));

  const std::string_view first = argumentos.empty() ? std::string_view() : argumentos.front();
  const auto page = [this] { return std::max(1.0, StateWholeNumber("nPaginaActual", 1)); };
  const auto pages = [this] { return std::max(1.0, StateWholeNumber("nTotalPaginas", 1)); };
  switch (*function) {
    case InternalFunction::Page: return Value::Integer(page());
    case InternalFunction::Pages:
    case InternalFunction::TotalPages: return Value::Integer(pages());
    case InternalFunction::LastPage: {
      const Value available = StateValue("lLastPageDisponible", Value(true));
      if (!available.IsLogical() || !available.Logical()) return Value(false);
      // While the number of pages is still provisional, only the last record knows it is on the last page.
      const Value known = StateValue("lTotalPaginasConocido", Value(true));
      if (!known.IsLogical() || !known.Logical()) return Value(IsLastRecord(index, count));
      return Value(page() >= pages());
    }
    case InternalFunction::PageBy: return Value::Integer(PageBy(first, variables));
    case InternalFunction::TotalPagesBy: return Value::Integer(TotalPagesBy(first, variables));
    case InternalFunction::LastPageBy: {
      const double position = PageBy(first, variables);
      return Value(position >= TotalPagesBy(first, variables));
    }
    case InternalFunction::AskString: return AskString(argumentos, variables);
    case InternalFunction::ProjectPath: return ProjectPath(argumentos, variables);
    case InternalFunction::Sum: return Sum(first, variables);
    case InternalFunction::Recno: return Value::Integer(index >= 0 ? index + 1 : 0.0);
    case InternalFunction::Reccount: return Value::Integer(std::max(0.0, count));
    case InternalFunction::IsFirstRecord: return Value(index == 0);
    case InternalFunction::IsLastRecord: return Value(IsLastRecord(index, count));
    case InternalFunction::Previous:
      return EvaluarExpresionRegistroRelativo(first, variables, StateValue("hRegistroAnterior", Value::NewHash()));
    case InternalFunction::Next:
      return EvaluarExpresionRegistroRelativo(first, variables, StateValue("hRegistroSiguiente", Value::NewHash()));
    case InternalFunction::GroupChanged: return Value(GroupChanged(first, variables, index));
    case InternalFunction::GroupSum: return Group(GroupFunction::Sum, argumentos, variables);
    case InternalFunction::GroupCount: return Group(GroupFunction::Count, argumentos, variables);
    case InternalFunction::GroupAvg: return Group(GroupFunction::Avg, argumentos, variables);
    case InternalFunction::GroupMin: return Group(GroupFunction::Min, argumentos, variables);
    case InternalFunction::GroupMax: return Group(GroupFunction::Max, argumentos, variables);
    case InternalFunction::GroupTotal: return Group(GroupFunction::Total, argumentos, variables);
  }
  return {};
}

// The record's values replace the current ones whatever the case of their names; everything the record
// does not hold stays available from the current variables.
Value TEvaluadorFormulas::EvaluarExpresionRegistroRelativo(std::string_view expresion, const Value& variables,
                                                           const Value& registro) {
  const Hash* record = registro.IfHash();
  if (IsBlank(expresion) || record == nullptr || record->empty()) return {};
  const std::string formula(expresion);
  const Value merged = VariablesOfRecord(VariablesOrEmpty(variables), registro);
  AnotherRecordScope anotherRecord(*this);
  return EvaluarFormula(Value(formula), merged);
}

bool TEvaluadorFormulas::GroupChanged(std::string_view expresion, const Value& variables, double indiceRegistro) {
  if (IsBlank(expresion)) return false;
  if (indiceRegistro <= 0) return true;
  const Value previousRecord = StateValue("hRegistroAnterior", Value::NewHash());
  const Hash* record = previousRecord.IfHash();
  if (record == nullptr || record->empty()) return true;
  const Value formula{std::string(expresion)};
  const Value& vars = VariablesOrEmpty(variables);
  const Value current = EvaluarFormula(formula, vars);
  const Value merged = VariablesOfRecord(vars, previousRecord);
  AnotherRecordScope anotherRecord(*this);
  const Value previous = EvaluarFormula(formula, merged);
  return GroupKeyDiffers(current, previous);
}

}  // namespace corvane
