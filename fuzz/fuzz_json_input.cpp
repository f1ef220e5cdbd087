// The command-line tool's JSON input: any byte string parses or is refused with a position, and nothing it
// holds (deep nesting, odd escapes, invalid UTF-8, huge numbers) may crash the reader. A document that parses
// is written back as JSON that parses again to the same writing, so results the tool prints stay readable.
// The fast route (rapidjson) and nlohmann's agree: whatever the fast route accepts, nlohmann's reads as the
// very same value, and the result the reader answers is nlohmann's in every respect (value, message, place).
// The same bytes, cut at their first line break, are a CSV header and record for the CSV records reader.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "formats/CsvRecords.h"
#include "formats/JsonInput.h"
#include "formats/JsonOutput.h"
#include "formats/JsonReadRoutes.h"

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

// The answer of the reader is what nlohmann's route alone answers.
void CheckRoutesAgree(std::string_view text, const corvane_tool::JsonParseResult& answered) {
  namespace routes = corvane_tool::json_routes;
  const corvane_tool::JsonParseResult general = routes::ReadGeneral(text);
  if (const std::optional<corvane::Value> fast = routes::ReadFast(text)) {
    Require(general.ok && routes::Identical(*fast, general.value));
  }
  Require(answered.ok == general.ok && answered.message == general.message && answered.line == general.line &&
          answered.column == general.column && routes::Identical(answered.value, general.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvane_tool::JsonParseResult value = corvane_tool::ParseJsonValue(text);
  CheckResult(value);
  CheckRoutesAgree(text, value);
  const corvane_tool::JsonParseResult object = corvane_tool::ParseJsonObject(text);
  CheckResult(object);
  // A parser of record lines keeps its working memory from one input to the next, yet answers as anew.
  static corvane_tool::JsonObjectParser records;
  const corvane_tool::JsonParseResult record = records.Parse(text);
  Require(record.ok == object.ok && record.message == object.message && record.line == object.line &&
          record.column == object.column && corvane_tool::json_routes::Identical(record.value, object.value));

  const std::size_t lineEnd = std::min(text.find('\n'), text.size());
  corvane_tool::JsonParseResult problem;
  auto csv = corvane_tool::CsvRecordParser::FromHeader(text.substr(0, lineEnd), {}, problem);
  if (csv != nullptr) {
    const corvane_tool::JsonParseResult csvRecord = csv->Parse(text.substr(std::min(lineEnd + 1, text.size())));
    Require(csvRecord.ok ? csvRecord.value.IsHash() : (!csvRecord.message.empty() && csvRecord.column >= 1));
  } else {
    Require(!problem.message.empty());
  }
  return 0;
}
