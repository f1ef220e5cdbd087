#include "formats/CsvOutput.h"

#include "formats/JsonOutput.h"
#include "value/Utf8.h"

namespace corvane_tool {

using corvane::Kind;
using corvane::Value;

std::string CsvValue(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil:
    case Kind::Object: return "";
    case Kind::Logical: return value.Logical() ? "true" : "false";
    case Kind::Date: return value.Date().Empty() ? "" : IsoDate(value.Date());
    case Kind::Timestamp: return value.Timestamp().Empty() ? "" : IsoTimestamp(value.Timestamp());
    case Kind::Array:
    case Kind::Hash: return ValueToJson(value);
    case Kind::Number:
    case Kind::Text: return corvane::ValorAString(value);
  }
  return "";
}

std::string CsvField(std::string_view text) {
  const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

std::string CsvRow(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row.push_back(',');
    row += CsvField(corvane::SanitizeUtf8(cells[i]));
  }
  return row;
}

}  // namespace corvane_tool
