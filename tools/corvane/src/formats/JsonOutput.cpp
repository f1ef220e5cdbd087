#include "formats/JsonOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "value/Calendar.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Kind;
using corvane::Value;

// Printable ASCII other than the quote and the backslash is written as it is.
bool IsPlainJsonByte(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain bytes, most of any text, go in at once.
    std::size_t plain = i;
    while (plain < text.size() && IsPlainJsonByte(static_cast<unsigned char>(text[plain]))) ++plain;
    out.append(text.substr(i, plain - i));
    if ((i = plain) == text.size()) break;
    const int length = corvane::Utf8SequenceLength(text.substr(i));
    if (length < 0) {
      out.append(corvane::kReplacementCharacter);
      i += static_cast<std::size_t>(-length);
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i++]);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.push_back('"');
}

// The arrays and hashes being written, outermost first: a container met again inside itself is written as
// null instead of without end.
using ContainerPath = std::vector<const void*>;

bool EntersCycle(const ContainerPath& path, const void* container) {
  return std::find(path.begin(), path.end(), container) != path.end();
}

void AppendValue(std::string& out, const Value& value, ContainerPath& path) {
  if (path.size() >= static_cast<std::size_t>(kMaxJsonOutputDepth)) {
    out.append("null");
    return;
  }
  switch (value.kind()) {
    case Kind::Nil:
    case Kind::Object: out.append("null"); return;
    case Kind::Logical: out.append(value.Logical() ? "true" : "false"); return;
    case Kind::Number: out.append(JsonNumber(value.Number())); return;
    case Kind::Text: AppendJsonString(out, value.Text()); return;
    case Kind::Date: AppendJsonString(out, IsoDate(value.Date())); return;
    case Kind::Timestamp: AppendJsonString(out, IsoTimestamp(value.Timestamp())); return;
    case Kind::Array: {
      if (EntersCycle(path, value.ArrayRef().get())) {
        out.append("null");
        return;
      }
      path.push_back(value.ArrayRef().get());
      out.push_back('[');
      bool first = true;
      for (const Value& element : *value.ArrayRef()) {
        if (!first) out.push_back(',');
        first = false;
        AppendValue(out, element, path);
      }
      out.push_back(']');
      path.pop_back();
      return;
    }
    case Kind::Hash: {
      if (EntersCycle(path, value.HashRef().get())) {
        out.append("null");
        return;
      }
      path.push_back(value.HashRef().get());
      out.push_back('{');
      bool first = true;
      for (const auto& [key, element] : *value.HashRef()) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, key);
        out.push_back(':');
        AppendValue(out, element, path);
      }
      out.push_back('}');
      path.pop_back();
      return;
    }
  }
  out.append("null");
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return "0";  // also for -0, which no formula means
  char buffer[400];              // the plain form of a double just below 1e21 needs far less; the exponent form 24
  const double magnitude = std::fabs(value);
  const auto format = magnitude >= 1e-7 && magnitude < 1e21 ? std::chars_format::fixed : std::chars_format::scientific;
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (ec != std::errc()) return "null";
  return std::string(buffer, end);
}

std::string IsoDate(const corvane::DateValue& date) {
  if (date.Empty()) return {};
  const corvane::CivilDate civil = corvane::CivilFromJulianDay(date.julianDay);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
  return buffer;
}

std::string IsoTimestamp(const corvane::TimestampValue& stamp) {
  if (stamp.Empty()) return {};
  const corvane::CivilDate civil = corvane::CivilFromJulianDay(stamp.julianDay);
  const long long ms = static_cast<long long>(stamp.millisecond);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%03lld", civil.year, civil.month, civil.day,
                ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return buffer;
}

std::string ValueToJson(const Value& value) {
  std::string out;
  ContainerPath path;
  AppendValue(out, value, path);
  return out;
}

std::string FormulaResultJson(std::string_view formula, const Value& value, std::string_view lastError) {
  std::string out;
  AppendFormulaResultJson(out, JsonString(formula), value, lastError);
  return out;
}

void AppendFormulaResultJson(std::string& out, std::string_view formulaJson, const Value& value,
                             std::string_view lastError) {
  out.append("{\"formula\":").append(formulaJson);
  out.append(",\"kind\":\"").append(corvane::KindName(value.kind())).append("\",\"value\":");
  ContainerPath path;
  AppendValue(out, value, path);
  if (value.IsNumber()) out.append(",\"decimals\":").append(std::to_string(value.Decimals()));
  if (value.IsNumber()) {
    const corvane::NumberTexts texts = corvane::NumberTextAndDisplay(value.Num());
    out.append(",\"text\":");
    AppendJsonString(out, texts.text);
    out.append(",\"display\":");
    AppendJsonString(out, texts.display);
  } else {
    out.append(",\"text\":");
    AppendJsonString(out, corvane::ValorAString(value));
    out.append(",\"display\":");
    AppendJsonString(out, corvane::DisplayText(value));
  }
  out.append(",\"lastError\":");
  AppendJsonString(out, lastError);
  out.push_back('}');
}

std::string DiagnosticJson(const corvane::Diagnostic& d) {
  return "{\"code\":" + JsonString(d.code) + ",\"severity\":" + JsonString(corvane::SeverityName(d.severity)) +
         ",\"line\":" + std::to_string(d.line) + ",\"column\":" + std::to_string(d.column) +
         ",\"token\":" + JsonString(d.token) + ",\"message\":" + JsonString(d.message) +
         ",\"errorText\":" + JsonString(d.errorText) + "}";
}

}  // namespace corvane_tool
