// The command-line tool's JSON input: any byte string parses or is refused with a position, and nothing it
// holds (deep nesting, odd escapes, invalid UTF-8, huge numbers) may crash the reader. A document that parses
// is written back as JSON that parses again to the same writing, so results the tool prints stay readable.
#include <string>
#include <string_view>

#include "JsonInput.h"
#include "JsonOutput.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckResult(const corvane_tool::JsonParseResult& r) {
  if (r.ok) {
    Require(r.message.empty() && r.line == 0);
    const std::string written = corvane_tool::ValueToJson(r.value);
    const corvane_tool::JsonParseResult again = corvane_tool::ParseJsonValue(written);
    Require(again.ok && corvane_tool::ValueToJson(again.value) == written);
  } else {
    Require(!r.message.empty() && r.line >= 1 && r.column >= 1 && r.value.IsNil());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckResult(corvane_tool::ParseJsonValue(text));
  CheckResult(corvane_tool::ParseJsonObject(text));
  return 0;
}
