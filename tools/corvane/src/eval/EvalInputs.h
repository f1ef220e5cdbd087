// The input files of a run (--vars, --options, --state), read before anything is evaluated.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane_tool {

struct EvalInputs {
  corvane::Value variables = corvane::Value::NewHash();
  corvane::Value options;  // nil when no file was given
  corvane::Value state;
};

// Reads the files that are given ("" skips one, "-" reads `in`) into `inputs`, as `command` ("eval", "serve")
// reads them; false after naming the file and its fault on `err`.
bool LoadEvalInputs(std::string_view command, const std::string& varsFile, const std::string& optionsFile,
                    const std::string& stateFile, std::istream& in, EvalInputs& inputs, std::ostream& err);

}  // namespace corvane_tool
