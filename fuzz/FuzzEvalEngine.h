// What the fuzz targets that run whole commands share: the tool's engine with a small work limit, so that one
// input ends in milliseconds whatever its formulas ask for, and the checks of how a run may end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/ExitCodes.h"
#include "eval/EvalEngine.h"
#include "formats/JsonInput.h"

namespace corvane::fuzz {

inline constexpr std::uint64_t kFuzzWorkLimit = 200000;

inline std::unique_ptr<corvane_tool::EvalEngine> MakeFuzzEngine() {
  return corvane_tool::MakeLimitedFormulaEngine(kFuzzWorkLimit);
}

// Every line of a JSON Lines output parses as one JSON value.
inline bool EveryLineIsJson(std::string_view output) {
  while (!output.empty()) {
    const std::size_t end = std::min(output.find('\n'), output.size());
    if (!corvane_tool::ParseJsonValue(output.substr(0, end)).ok) return false;
    output.remove_prefix(std::min(end + 1, output.size()));
  }
  return true;
}

// A run ends with a documented exit code (a runtime error with 1 and its block; an exception escaping the run
// is a crash here), a refusal says why, and JSON output stays JSON.
inline bool EndedAsDocumented(int code, const std::string& out, const std::string& err, bool json) {
  using namespace corvane_tool;
  if (code != kExitOk && code != kExitUsage && code != kExitRuntimeError) return false;
  if (code == kExitUsage && err.empty()) return false;
  return code != kExitOk || !json || EveryLineIsJson(out);
}

}  // namespace corvane::fuzz
