#include "formats/TemplateFile.h"

#include "evaluador/Rules.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "formats/JsonInput.h"

namespace corvane_tool {

bool IsFormulaVariableName(std::string_view name) { return corvane::rules::IsFormulaVariableName(name); }

namespace {

// The formulas of a template file's object, read by the loader and by a save before it writes.
bool TemplateFromObject(const corvane::Value& object, const std::string& name, TemplateFormulas& out,
                        std::string& message) {
  for (const auto& [key, value] : *object.HashRef()) {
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

std::string FileName(const std::string& path) {
  return path == "-" ? std::string("template file (standard input)") : "template file '" + path + "'";
}

}  // namespace

bool LoadTemplateFile(const std::string& path, std::istream& standardInput, TemplateFormulas& out,
                      std::string& message) {
  JsonFileResult loaded = LoadJsonObjectFile("template file", path, standardInput);
  if (!loaded.ok) {
    message = loaded.message;
    return false;
  }
  return TemplateFromObject(loaded.value, FileName(path), out, message);
}

bool ParseTemplateText(std::string_view text, const std::string& path, TemplateFormulas& out, std::string& message) {
  const JsonParseResult parsed = ParseJsonObject(text);
  if (!parsed.ok) {
    message = FileName(path) + ": line " + std::to_string(parsed.line) + ", column " + std::to_string(parsed.column) +
              ": " + parsed.message;
    return false;
  }
  return TemplateFromObject(parsed.value, FileName(path), out, message);
}

}  // namespace corvane_tool
