#include "eval/ReadableResults.h"

#include "formats/JsonOutput.h"
#include "formats/PrintableText.h"

namespace corvane_tool {

using corvane::Kind;
using corvane::Value;

std::string ReadableValue(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil: return "nil";
    case Kind::Object: return "object";
    case Kind::Logical: return value.Logical() ? "logical true" : "logical false";
    case Kind::Number: return "number " + corvane::ValorAString(value);
    case Kind::Text: return "text " + JsonString(value.Text());
    case Kind::Date: return value.Date().Empty() ? "date (empty)" : "date " + IsoDate(value.Date());
    case Kind::Timestamp:
      return value.Timestamp().Empty() ? "timestamp (empty)" : "timestamp " + IsoTimestamp(value.Timestamp());
    case Kind::Array: return "array " + ValueToJson(value);
    case Kind::Hash: return "hash " + ValueToJson(value);
  }
  return "nil";
}

void AppendReadableResult(std::string& out, const Value& value, const std::string& lastError, const std::string& hint,
                          const std::string& warning) {
  out.append(ReadableValue(value));
  if (!lastError.empty()) out.append("; last error: ").append(PrintableText(lastError));
  if (!hint.empty()) out.append("; hint: ").append(PrintableText(hint));
  if (!warning.empty()) out.append("; warning: ").append(PrintableText(warning));
}

std::string ReadableResultLine(const std::string& formula, const Value& value, const std::string& lastError,
                               const std::string& hint, const std::string& warning) {
  std::string line = PrintableText(formula) + " => ";
  AppendReadableResult(line, value, lastError, hint, warning);
  return line;
}

}  // namespace corvane_tool
