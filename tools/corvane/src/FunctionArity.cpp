#include "FunctionArity.h"

#include <array>
#include <vector>

#include "funciones/TFuncFormulas.h"

namespace corvane_tool {
namespace {

// The choices and the report-context functions; the library describes its own functions.
constexpr std::array kEngineFunctions = std::to_array<FunctionArity>({
    // Choices.
    {"IF", "IF", 3, 3, "condition, value if true, value if false"},
    {"IIF", "IIF", 3, 3, "condition, value if true, value if false"},
    {"COND", "Cond", 3, 3, "condition, value if true, value if false"},
    // Report-context functions, answered by the engine itself.
    {"PAGE", "Page", 0, 0, ""},
    {"PAGES", "Pages", 0, 0, ""},
    {"TOTALPAGES", "TotalPages", 0, 0, ""},
    {"LASTPAGE", "LastPage", 0, 0, ""},
    {"PAGEBY", "PageBy", 1, 1, "document key expression"},
    {"TOTALPAGESBY", "TotalPagesBy", 1, 1, "document key expression"},
    {"LASTPAGEBY", "LastPageBy", 1, 1, "document key expression"},
    {"ASKSTRING", "AskString", 1, 3, "prompt, default answer, maximum length"},
    {"PROJECTPATH", "ProjectPath", 0, 1, "full-path flag"},
    {"SUM", "Sum", 1, 1, "expression summed over the records"},
    {"PREVIOUS", "Previous", 1, 1, "expression read on the previous record"},
    {"NEXT", "Next", 1, 1, "expression read on the next record"},
    {"RECNO", "Recno", 0, 0, ""},
    {"RECCOUNT", "Reccount", 0, 0, ""},
    {"GROUPCHANGED", "GroupChanged", 1, 1, "group key expression"},
    {"ISFIRSTRECORD", "IsFirstRecord", 0, 0, ""},
    {"ISLASTRECORD", "IsLastRecord", 0, 0, ""},
});

const std::vector<FunctionArity>& AllFunctions() {
  static const std::vector<FunctionArity> all = [] {
    std::vector<FunctionArity> functions(kEngineFunctions.begin(), kEngineFunctions.end());
    for (const corvane::TFuncFormulas::LibraryFunction& f : corvane::TFuncFormulas::Catalogue()) {
      functions.push_back({f.key, f.display, f.fewest, f.most, f.arguments});
    }
    return functions;
  }();
  return all;
}

}  // namespace

const FunctionArity* FindFunctionArity(std::string_view key) {
  for (const FunctionArity& f : AllFunctions()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::span<const FunctionArity> AllFunctionArities() { return AllFunctions(); }

std::string ArityPhrase(const FunctionArity& arity) {
  if (arity.most == 0) return "takes no arguments";
  std::string count;
  if (arity.most == kAnyNumber) {
    count = std::to_string(arity.fewest) + " or more arguments";
  } else if (arity.fewest == arity.most) {
    count = std::to_string(arity.most) + (arity.most == 1 ? " argument" : " arguments");
  } else {
    count = std::to_string(arity.fewest) + " to " + std::to_string(arity.most) + " arguments";
  }
  return "takes " + count + " (" + std::string(arity.arguments) + ")";
}

}  // namespace corvane_tool
