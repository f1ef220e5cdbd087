// Formula values written as JSON.
//
// Values become natural JSON: nil null, logicals true/false, numbers as numbers, texts as strings, dates as
// "YYYY-MM-DD" ("" when empty), timestamps as "YYYY-MM-DDTHH:MM:SS.mmm" ("" when empty), arrays as arrays,
// hashes as objects in insertion order, objects (such as the function library) as null.
//
// Texts are byte strings and may hold anything; every byte sequence that is not valid UTF-8 is written as
// U+FFFD so that the output is always valid JSON.
//
//   FormulaResultJson("10 / 4", Value::Number(2.5, 2), "")
//   // {"formula":"10 /
//   4","kind":"number","value":2.5,"decimals":2,"text":"2.50","display":"         2.50","lastError":""}
#pragma once

#include <string>
#include <string_view>

#include "evaluador/Lint.h"
#include "value/Value.h"

namespace corvane_tool {

// Hashes and arrays nested deeper than this are written as null, and so is a hash or array met again inside
// itself, so that no value can make the writer recurse without end.
inline constexpr int kMaxJsonOutputDepth = 512;

// A JSON string literal of the text (sanitised, quoted and escaped).
[[nodiscard]] std::string JsonString(std::string_view text);

// A JSON number: the shortest text that reads back as the same double, in plain notation for magnitudes from
// 1e-7 to below 1e21 (so 2.5 stays 2.5 and 1000 stays 1000), with an exponent only outside that range; "null"
// for NaN and infinities, which JSON cannot write.
[[nodiscard]] std::string JsonNumber(double value);

// "YYYY-MM-DD" / "YYYY-MM-DDTHH:MM:SS.mmm", or "" for the empty date or timestamp.
[[nodiscard]] std::string IsoDate(const corvane::DateValue& date);
[[nodiscard]] std::string IsoTimestamp(const corvane::TimestampValue& stamp);

// The value as natural JSON.
[[nodiscard]] std::string ValueToJson(const corvane::Value& value);

// One lint diagnostic: {"code", "severity", "line", "column", "token", "message", "errorText"}.
[[nodiscard]] std::string DiagnosticJson(const corvane::Diagnostic& diagnostic);

// The result object of one evaluated formula, on one line, with its keys in this fixed order:
// formula, kind, value, decimals (numbers only), text (the text form), display (the display text), lastError.
[[nodiscard]] std::string FormulaResultJson(std::string_view formula, const corvane::Value& value,
                                            std::string_view lastError);
// The same appended to `out`, the formula given already written as a JSON string (JsonString), as a run that
// prints the same formulas for every record writes them once.
void AppendFormulaResultJson(std::string& out, std::string_view formulaJson, const corvane::Value& value,
                             std::string_view lastError);

}  // namespace corvane_tool
