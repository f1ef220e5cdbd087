// Records from a CSV file, for `corvane eval --records FILE.csv`.
//
// The first non-blank line is the header: its cells name the variables. Every later non-blank line is one
// record, a hash of those names in header order. Cells follow RFC 4180 (comma separated; a cell in double
// quotes may hold commas and doubled quotes ""), one record per line: a quoted cell cannot span lines. A cell
// becomes
//   - a date, in the columns named by --date-columns: "YYYY-MM-DD", or empty for the empty date;
//   - a number, when unquoted and written as one: -12, 1234.56, 1000.00 (as many decimals as digits after
//     the "."; a leading zero only before the "."); the CSV equivalent of a JSON number;
//   - a text otherwise (a quoted cell always: "0012" keeps its zeros).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "JsonInput.h"

namespace corvane_tool {

// Parses one line of a records file into a record hash.
class RecordParser {
 public:
  virtual ~RecordParser() = default;
  [[nodiscard]] virtual JsonParseResult Parse(std::string_view line) = 0;
};

// A JSON Lines records file: each line one JSON object.
class JsonRecordParser final : public RecordParser {
 public:
  [[nodiscard]] JsonParseResult Parse(std::string_view line) override { return parser_.Parse(line); }

 private:
  JsonObjectParser parser_;
};

class CsvRecordParser final : public RecordParser {
 public:
  // From the header line; nullptr with `problem` set when the header is unusable (an empty or repeated name,
  // a date column it lacks).
  [[nodiscard]] static std::unique_ptr<CsvRecordParser> FromHeader(std::string_view header,
                                                                   const std::vector<std::string>& dateColumns,
                                                                   JsonParseResult& problem);
  [[nodiscard]] JsonParseResult Parse(std::string_view line) override;

 private:
  CsvRecordParser() = default;
  std::vector<std::string> names_;
  std::vector<bool> isDate_;
  std::vector<std::string> cells_;  // reused from line to line
  std::vector<bool> quoted_;
};

// The cells of one CSV line; false with the 0-based byte offset of the fault in `faultAt`.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells, std::vector<bool>& quoted,
                  std::size_t& faultAt, std::string& problem);

// The cell as a CSV field: quoted when it holds a comma, a quote, a line break or outer blanks.
[[nodiscard]] std::string CsvField(std::string_view text);

}  // namespace corvane_tool
