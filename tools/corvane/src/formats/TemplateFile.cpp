#include "formats/TemplateFile.h"

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/JsonInput.h"

namespace corvane_tool {

bool IsFormulaVariableName(std::string_view name) { return corvane::rules::IsFormulaVariableName(name); }

bool LoadTemplateFile(const std::string& path, std::istream& standardInput, TemplateFormulas& out,
                      std::string& message) {
  JsonFileResult loaded = LoadJsonObjectFile("template file", path, standardInput);
  if (!loaded.ok) {
    message = loaded.message;
    return false;
  }
  const std::string name = path == "-" ? std::string("template file (standard input)") : "template file '" + path + "'";
  for (const auto& [key, value] : *loaded.value.HashRef()) {
    if (!value.IsText()) {
      message = name + ": \"" + key + "\" must be a formula text in double quotes";
      return false;
    }
    out.inFileOrder.emplace_back(key, value.Text());
    if (IsFormulaVariableName(key)) {
      out.formulaVariables.HashRef()->Set(key, value);
    } else {
      out.fieldNames.push_back(key);
      out.fieldFormulas.push_back(value.Text());
    }
  }
  if (out.fieldNames.empty() && out.formulaVariables.HashRef()->empty()) {
    message = name + " holds no formulas";
    return false;
  }
  return true;
}

}  // namespace corvane_tool
