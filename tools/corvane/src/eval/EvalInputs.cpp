#include "eval/EvalInputs.h"

#include <ostream>
#include <utility>

#include "formats/JsonInput.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

bool LoadObject(std::string_view command, std::string_view role, const std::string& path, std::istream& in,
                corvane::Value& target, std::ostream& err) {
  if (path.empty()) return true;
  JsonFileResult loaded = LoadJsonObjectFile(role, path, in);
  if (!loaded.ok) {
    err << "corvane " << command << ": " << corvane::SanitizeUtf8(loaded.message) << '\n';
    return false;
  }
  target = std::move(loaded.value);
  return true;
}

}  // namespace

bool LoadEvalInputs(std::string_view command, const std::string& varsFile, const std::string& optionsFile,
                    const std::string& stateFile, std::istream& in, EvalInputs& inputs, std::ostream& err) {
  return LoadObject(command, "variables file", varsFile, in, inputs.variables, err) &&
         LoadObject(command, "options file", optionsFile, in, inputs.options, err) &&
         LoadObject(command, "state file", stateFile, in, inputs.state, err);
}

}  // namespace corvane_tool
