// A template file: the named formulas of one report, taken as a whole by `eval` and `explain`.
//
//   {"VAR.NETO": "QTY * PRICE", "VAR.IVA": "VAR.NETO * 0.21", "Line total": "VAR.NETO + VAR.IVA",
//    "Customer": "Upper(CUST)"}
//
// A JSON object whose values are formula texts. Names that the engine takes as formula variables (they begin
// with "VAR." or "SUM." in capitals) join the variable hash, where the engine resolves them once per record.
// Every other name is a field of the report, whose formula is evaluated (or explained) in file order: a key
// "var.neto" is such a field, as the engine would read a variable of that name as plain.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "value/Value.h"

namespace corvane_tool {

struct TemplateFormulas {
  corvane::Value formulaVariables = corvane::Value::NewHash();  // name -> formula text
  std::vector<std::string> fieldNames;
  std::vector<std::string> fieldFormulas;
  std::vector<std::pair<std::string, std::string>> inFileOrder;  // every (name, formula), as the file has them
};

// Reads the template file ("-" names `standardInput`); false with `message` naming the file on failure.
bool LoadTemplateFile(const std::string& path, std::istream& standardInput, TemplateFormulas& out,
                      std::string& message);

// The template file's text read as LoadTemplateFile reads the file at `path`: a save checks with it that what it
// writes loads again.
bool ParseTemplateText(std::string_view text, const std::string& path, TemplateFormulas& out, std::string& message);

// The engine's own test, rules::IsFormulaVariableName.
[[nodiscard]] bool IsFormulaVariableName(std::string_view name);

}  // namespace corvane_tool
