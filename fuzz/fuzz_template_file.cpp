// A template file through `corvane eval --template - --records FILE`: fuzzed names and formulas, formula
// variables that refer to each other, to fields and to themselves, evaluated per record as a report does.
// The file loads or is refused with a message, and a run ends with a documented exit code and JSON output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzEvalEngine.h"
#include "eval/EvalCommand.h"
#include "eval/EvalOptions.h"
#include "formats/TemplateFile.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Three records of the fields report templates read, written once per process.
const std::string& RecordsFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/corvane-fuzz-template-XXXXXX";
    Require(mkdtemp(folder) != nullptr);
    const std::string file = std::string(folder) + "/records.jsonl";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    Require(out != nullptr);
    std::fputs(R"({"QTY": 3, "PRICE": 12.50, "TOTAL": 37.50, "CUST": "Tarvino", "DAY": "2026-06-28"})"
               "\n"
               R"({"QTY": 0, "PRICE": 0.99, "TOTAL": 0, "CUST": "", "DAY": null})"
               "\n"
               R"({"QTY": -2, "PRICE": 1e3, "TOTAL": -2000, "CUST": "Ña", "DAY": "x"})"
               "\n",
               out);
    Require(std::fclose(out) == 0);
    return file;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane_tool;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The loader alone: a refusal says why; a template loaded sorts every name into one of its two kinds.
  TemplateFormulas loaded;
  std::string message;
  if (ParseTemplateText(text, "fuzz.json", loaded, message)) {
    Require(loaded.inFileOrder.size() == loaded.fieldNames.size() + loaded.formulaVariables.HashRef()->size());
    for (const std::string& name : loaded.fieldNames) Require(!IsFormulaVariableName(name));
  } else {
    Require(!message.empty());
  }

  EvalOptions options;
  options.templateFile = "-";
  options.recordsFile = RecordsFile();
  options.json = size % 2 == 0;
  std::istringstream in(text);
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunEval(options, corvane::fuzz::MakeFuzzEngine, in, out, err);
  Require(corvane::fuzz::EndedAsDocumented(code, out.str(), err.str(), options.json));
  return 0;
}
