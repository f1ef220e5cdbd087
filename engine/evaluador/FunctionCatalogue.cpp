#include "evaluador/FunctionCatalogue.h"

#include <array>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

using rules::CallRoute;

// The choices and the report-context functions; the library describes its own functions beside their calls.
// The report-context functions read their argument texts by position and ignore the rest.
constexpr auto kEngineFunctions = std::to_array<FunctionFacts>({
    {"IF", "IF", 3, 3, "condition, value if true, value if false",
     "The second argument when the condition holds, else the third; only the chosen one is evaluated.",
     "IF(1 > 0, \"yes\", \"no\")", CallRoute::Choice},
    {"IIF", "IIF", 3, 3, "condition, value if true, value if false", "The same as IF.", "IIF(1 > 0, \"yes\", \"no\")",
     CallRoute::Choice},
    {"COND", "Cond", 3, 3, "condition, value if true, value if false", "The same as IF.",
     "Cond(1 > 0, \"yes\", \"no\")", CallRoute::Choice},
    {"PAGE", "Page", 0, 0, "", "The current page number of the report run.", "Page()", CallRoute::EngineInternal},
    {"PAGES", "Pages", 0, 0, "", "The number of pages of the report run.", "Pages()", CallRoute::EngineInternal},
    {"TOTALPAGES", "TotalPages", 0, 0, "", "The number of pages of the report run.", "TotalPages()",
     CallRoute::EngineInternal},
    {"LASTPAGE", "LastPage", 0, 0, "", "True on the last page of the report run.", "LastPage()",
     CallRoute::EngineInternal},
    {"PAGEBY", "PageBy", 1, 1, "document key expression",
     "The page number within the document the key names (an invoice's own page 1, 2, ...).", "PageBy(\"A-1\")",
     CallRoute::EngineInternal},
    {"TOTALPAGESBY", "TotalPagesBy", 1, 1, "document key expression",
     "The number of pages of the document the key names.", "TotalPagesBy(\"A-1\")", CallRoute::EngineInternal},
    {"LASTPAGEBY", "LastPageBy", 1, 1, "document key expression",
     "True on the last page of the document the key names.", "LastPageBy(\"A-1\")", CallRoute::EngineInternal},
    {"ASKSTRING", "AskString", 1, 4, "prompt, not used, default answer, maximum length",
     "The answer given to a prompt before the run, or the default, cut to the maximum length.",
     "AskString(\"Customer\", .F., \"Vesmora\", 4)", CallRoute::EngineInternal},
    {"PROJECTPATH", "ProjectPath", 0, 1, "full-path flag",
     "The project's folder with a separator at its end; with a true flag, the project file's full path.",
     "ProjectPath()", CallRoute::EngineInternal},
    {"SUM", "Sum", 1, 1, "expression summed over the records",
     "The running total of an expression over the records so far.", "Sum(1)", CallRoute::EngineInternal},
    {"PREVIOUS", "Previous", 1, 1, "expression read on the previous record",
     "An expression evaluated with the previous record's values.", "Previous(Recno())", CallRoute::EngineInternal},
    {"NEXT", "Next", 1, 1, "expression read on the next record",
     "An expression evaluated with the next record's values.", "Next(Recno())", CallRoute::EngineInternal},
    {"RECNO", "Recno", 0, 0, "", "The current record's number, from 1.", "Recno()", CallRoute::EngineInternal},
    {"RECCOUNT", "Reccount", 0, 0, "", "The number of records of the run.", "Reccount()", CallRoute::EngineInternal},
    {"GROUPCHANGED", "GroupChanged", 1, 1, "group key expression",
     "True when the group key differs from the previous record's.", "GroupChanged(Recno())", CallRoute::EngineInternal},
    {"ISFIRSTRECORD", "IsFirstRecord", 0, 0, "", "True on the first record of the run.", "IsFirstRecord()",
     CallRoute::EngineInternal},
    {"ISLASTRECORD", "IsLastRecord", 0, 0, "", "True on the last record of the run.", "IsLastRecord()",
     CallRoute::EngineInternal},
    {"GROUPSUM", "GroupSum", 2, 2, "expression summed over the records, group key expression",
     "The running total of an expression over the current group's records so far; it restarts where the key "
     "changes.",
     "GroupSum(1, Recno())", CallRoute::EngineInternal},
    {"GROUPCOUNT", "GroupCount", 1, 1, "group key expression",
     "The number of the current group's records so far, the current one included.", "GroupCount(1)",
     CallRoute::EngineInternal},
    {"GROUPAVG", "GroupAvg", 2, 2, "expression averaged over the records, group key expression",
     "The average of an expression's numeric values over the current group's records so far.", "GroupAvg(1, Recno())",
     CallRoute::EngineInternal},
    {"GROUPMIN", "GroupMin", 2, 2, "expression over the records, group key expression",
     "The least numeric value of an expression over the current group's records so far.", "GroupMin(1, Recno())",
     CallRoute::EngineInternal},
    {"GROUPMAX", "GroupMax", 2, 2, "expression over the records, group key expression",
     "The greatest numeric value of an expression over the current group's records so far.", "GroupMax(1, Recno())",
     CallRoute::EngineInternal},
    {"GROUPTOTAL", "GroupTotal", 2, 2, "expression summed over the records, group key expression",
     "The total of an expression over all of the current group's records, known from its first record on.",
     "GroupTotal(1, Recno())", CallRoute::EngineInternal},
});

static_assert(kAnyArgumentCount == TFuncFormulas::kAnyCount);

const std::vector<FunctionFacts>& AllFunctions() {
  static const std::vector<FunctionFacts> all = [] {
    std::vector<FunctionFacts> functions(kEngineFunctions.begin(), kEngineFunctions.end());
    for (const TFuncFormulas::LibraryFunction& f : TFuncFormulas::Catalogue()) {
      functions.push_back(
          {f.key, f.display, f.fewest, f.most, f.arguments, f.description, f.example, CallRoute::Library});
    }
    return functions;
  }();
  return all;
}

}  // namespace

std::span<const FunctionFacts> FunctionCatalogue() { return AllFunctions(); }

const FunctionFacts* FindFunctionFacts(std::string_view key) {
  for (const FunctionFacts& f : AllFunctions()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::string ArityPhrase(const FunctionFacts& function) {
  if (function.most == 0) return "takes no arguments";
  std::string count;
  if (function.most == kAnyArgumentCount) {
    count = std::to_string(function.fewest) + " or more arguments";
  } else if (function.fewest == function.most) {
    count = std::to_string(function.most) + (function.most == 1 ? " argument" : " arguments");
  } else {
    count = std::to_string(function.fewest) + " to " + std::to_string(function.most) + " arguments";
  }
  return "takes " + count + " (" + std::string(function.arguments) + ")";
}

std::string_view RouteName(rules::CallRoute route) {
  switch (route) {
    case CallRoute::Choice: return "choice";
    case CallRoute::EngineInternal: return "report";
    case CallRoute::Library: return "library";
  }
  return "library";
}

}  // namespace corvane
