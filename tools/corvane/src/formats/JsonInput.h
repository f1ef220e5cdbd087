// JSON documents read as formula values.
//
// The tool's input files (variables, options, execution state) are JSON; this maps them onto the engine's
// value model:
//
//   null                      nil
//   true / false              logical
//   12, -3                    number with 0 decimals (an integer)
//   1234.56, 1000.00          number carrying as many decimals as digits follow the "." in the file (2, 2)
//   1.5e3, 2e2                number; decimals are the digits after "." when there is one (1), else 0
//   "text"                    text
//   [ ... ]                   array
//   {"$date": "2026-06-29"}   date ("" gives the empty date)
//   {"$timestamp": "2026-06-29T14:30:00.250"}   timestamp (".mmm" optional; "" gives the empty timestamp)
//   { ... }                   any other object: a hash, keys in file order (a repeated key keeps its first
//                             place and its last value; "$date" or "$timestamp" repeated in one object is an
//                             error, as the date it stands for would be ambiguous)
//
// A number must be held as written: one too large for a number (1e400), one lost to 0 (1e-400), or one with
// more significant digits than a number keeps (12345678901234567891, or any of 400 digits) is refused with
// its line and column, never read as infinity, 0 or a nearby number; so is one written with more than
// kMaxInputDecimals decimals.
//
// Documents are read with nlohmann's SAX interface, which hands every number with a fraction or exponent to
// the reader together with its source text: the decimal count comes from that text, as a parsed double no
// longer knows that it was written 1000.00. Parsing is strict RFC 8259 (UTF-8 text, no comments, no trailing
// commas; a leading byte-order mark is skipped), nesting is bounded at kMaxJsonDepth, and every failure is
// reported with its line and column. A cheaper reader (rapidjson's, see JsonReadRoutes.h) reads first the
// documents it can vouch for into the very same values, and leaves any other to nlohmann's.
//
//   JsonParseResult r = ParseJsonObject(R"({"TOTAL": 1234.56})");
//   if (!r.ok) std::cerr << r.line << ":" << r.column << ": " << r.message;
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane_tool {

// Arrays and objects nested deeper than this are refused rather than risking the stack.
inline constexpr int kMaxJsonDepth = 512;

struct JsonParseResult {
  bool ok = false;
  corvane::Value value;    // nil unless ok
  std::string message;     // what is wrong, when not ok
  std::size_t line = 0;    // 1-based position of the fault, when not ok
  std::size_t column = 0;  // 1-based, counted in characters
};

// Any JSON value at top level.
[[nodiscard]] JsonParseResult ParseJsonValue(std::string_view text);
// A JSON object at top level, which becomes a hash (or a date or timestamp for the one-key forms, which are
// refused here because a configuration file must be a table of names).
[[nodiscard]] JsonParseResult ParseJsonObject(std::string_view text);

// ParseJsonObject for one document after another (the lines of a records file), keeping its working memory
// from one to the next.
class JsonObjectParser {
 public:
  JsonObjectParser();
  ~JsonObjectParser();
  JsonObjectParser(const JsonObjectParser&) = delete;
  JsonObjectParser& operator=(const JsonObjectParser&) = delete;
  [[nodiscard]] JsonParseResult Parse(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The most decimals a number read from an input may carry. A number held as written has its last digit
// within 325 decimals (digits down to about 2.2e-308, at most 17 of them), so more are only written zeros, and
// a count far beyond them would make every text form of the number that long.
inline constexpr std::size_t kMaxInputDecimals = 340;

// Whether `value`, read from `written` (a number in JSON's grammar, -?D(.D)?([eE][+-]?D)?), is that number as
// written: finite, not lost to 0, and with no more significant digits than a number keeps (any 15 are kept,
// and some numbers of 16 or 17 digits), with at most kMaxInputDecimals decimals. `problem` says why not, quoting the
// number as `shown` (when given: the text it was read from, such as a cell "1.234,56") or `written`.
[[nodiscard]] bool NumberHeldAsWritten(std::string_view written, double value, std::string& problem,
                                       std::string_view shown = {});

// "YYYY-MM-DD", a valid day of the years 1 to 9999, or "" for the empty date.
[[nodiscard]] bool ParseIsoDate(std::string_view text, corvane::DateValue& date);

// The most bytes an input file read whole may hold (variables, options, state, template, formulas, content
// and the workbench's records): far above any legitimate input, far below what would exhaust memory.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{64} << 20;

// Why a file over kMaxInputFileBytes is refused.
[[nodiscard]] std::string InputFileTooLarge();

// Reading a whole input file; "-" names the standard input. A file of more than kMaxInputFileBytes is
// refused (a regular file by its size, unread; a stream after that many bytes).
struct FileReadResult {
  bool ok = false;
  std::string bytes;
  std::string message;  // the reason when not ok, e.g. "No such file or directory"
};
[[nodiscard]] FileReadResult ReadInputFile(const std::string& path, std::istream& standardInput);

// A JSON object file as a hash. The error message names the file (role and path) and, for malformed JSON,
// the line and column: "variables file 'vars.json': line 3, column 7: expected ',' or '}'".
struct JsonFileResult {
  bool ok = false;
  corvane::Value value;
  std::string message;
};
[[nodiscard]] JsonFileResult LoadJsonObjectFile(std::string_view role, const std::string& path,
                                                std::istream& standardInput);

}  // namespace corvane_tool
