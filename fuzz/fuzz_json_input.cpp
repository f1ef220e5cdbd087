// The command-line tool's JSON input: any byte string parses or is refused with a position, and nothing it
// holds (deep nesting, odd escapes, invalid UTF-8, huge numbers) may crash the reader. A document that parses
// is written back as JSON that parses again to the same writing, so results the tool prints stay readable.
// The same bytes, cut at their first line break, are a CSV header and record for the CSV records reader.
#include <algorithm>
#include <string>
#include <string_view>

#include "formats/CsvRecords.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"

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

  const std::size_t lineEnd = std::min(text.find('\n'), text.size());
  corvane_tool::JsonParseResult problem;
  auto csv = corvane_tool::CsvRecordParser::FromHeader(text.substr(0, lineEnd), {}, problem);
  if (csv != nullptr) {
    const corvane_tool::JsonParseResult record = csv->Parse(text.substr(std::min(lineEnd + 1, text.size())));
    Require(record.ok ? record.value.IsHash() : (!record.message.empty() && record.column >= 1));
  } else {
    Require(!problem.message.empty());
  }
  return 0;
}
