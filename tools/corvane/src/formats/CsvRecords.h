// Records from a CSV file, for `corvane eval --records FILE.csv`.
//
// The first non-blank line is the header: its cells name the variables. Every later record is a hash of
// those names in header order. Cells follow RFC 4180 (separated by the delimiter, ',' unless CsvFormat says
// otherwise; a cell in double quotes may hold the delimiter, doubled quotes "" and line breaks). A record is
// one line, or more while a quoted cell is open: a line break inside quotes belongs to the cell as written
// (LF, or CR LF when the file has it there), so a cell exported with a line break reads back with it.
// Blank lines between records are skipped, except in a one-column file, where an empty line after the
// header is a record with an empty cell (the empty lines that end the file are no records: write "" for an
// empty last cell). RecordLines cuts the file into records (RecordFraming); a record's faults are placed by
// line and column within it. Without a chosen delimiter, a header that holds ';' and no ','
// (outside quotes) is read as ';'-separated, and the notices say so. A cell becomes
//   - a date, in the columns named by --date-columns: written as the date format says ("YYYY-MM-DD" unless
//     chosen), or empty for the empty date; any other cell there is an error naming its column;
//   - a number, when unquoted and written as one: -12, 1234.56, 1000.00 (as many decimals as digits after
//     the "."; a leading zero only before the "."); the CSV equivalent of a JSON number. With a decimal comma
//     the same numbers are written -12, 1.234,56, 1000,00 (the "." grouping thousands, optional), and a quoted
//     cell written so with its comma is a number too (a ','-separated file must quote it);
//   - a text otherwise (a quoted cell always: "0012" keeps its zeros).
// A number a number cannot hold as written (400 digits, 20 significant digits) is an error naming its column.
// A text that looks like a number written in another way (0,45 without a decimal comma, 0.45 with one, 1e5)
// stays a text, and the notices say so once per column with the option to use.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/JsonInput.h"

namespace corvane_tool {

// Parses one record of a records file (a line, or a CSV record over several) into a record hash.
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

// How the cells of a CSV file are written.
struct CsvFormat {
  char delimiter = 0;         // ',', ';', '\t' or '|'; 0: ',' unless the header shows ';' and no ','
  bool decimalComma = false;  // numbers written 1.234,56 rather than 1234.56
  std::string dateFormat{};   // of the date columns, as ParseDateFormat reads it; "" for yyyy-mm-dd
};

// Where a reader's notices go: the delimiter it detected, the columns of texts that look like numbers.
struct CsvNotices {
  std::string fileName{};                         // the file as messages name it: "records file 'a.csv'"
  std::function<void(const std::string&)> print;  // one notice, without a line end; unset: notices are dropped
};

// The delimiter an option names: ",", ";", "|", a tab ("\t", "tab" or the character itself).
[[nodiscard]] bool ParseCsvDelimiter(std::string_view text, char& delimiter);

// A date format: the fields dd, mm and yyyy once each (d and m take one or two digits), in any case,
// separated by any characters but letters and digits: "dd/mm/yyyy", "mm/dd/yyyy", "dd.mm.yyyy", "d/m/yyyy".
class DateFormat {
 public:
  // The format "yyyy-mm-dd".
  DateFormat();
  // False with `problem` when `text` is no date format.
  [[nodiscard]] static bool Parse(std::string_view text, DateFormat& format, std::string& problem);
  // A valid day of the years 1 to 9999 written in this format, or "" for the empty date.
  [[nodiscard]] bool Read(std::string_view text, corvane::DateValue& date) const;
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  enum class Field : unsigned char { kDay, kMonth, kYear, kLiteral };
  struct Part {
    Field field = Field::kLiteral;
    std::size_t minDigits = 0;
    std::size_t maxDigits = 0;
    char literal = 0;
  };
  std::vector<Part> parts_;
  std::string text_;
};

class CsvRecordParser final : public RecordParser {
 public:
  // From the header line; nullptr with `problem` set when the header is unusable (an empty or repeated name,
  // a date column it lacks, a date format that is none).
  [[nodiscard]] static std::unique_ptr<CsvRecordParser> FromHeader(std::string_view header,
                                                                   const std::vector<std::string>& dateColumns,
                                                                   JsonParseResult& problem,
                                                                   const CsvFormat& format = {},
                                                                   CsvNotices notices = {});
  [[nodiscard]] JsonParseResult Parse(std::string_view line) override;
  // The delimiter in force, chosen or detected.
  [[nodiscard]] char delimiter() const { return delimiter_; }

 private:
  CsvRecordParser() = default;
  [[nodiscard]] bool ReadCell(std::size_t column, corvane::Value& value, std::string& problem);
  void NoticeLookAlike(std::size_t column);

  std::vector<std::string> names_;
  std::vector<bool> isDate_;
  std::vector<bool> noticed_;  // per column: a look-alike number was noticed
  char delimiter_ = ',';
  bool decimalComma_ = false;
  bool userDateFormat_ = false;
  DateFormat dateFormat_;
  CsvNotices notices_;
  std::vector<std::string> cells_;  // reused from line to line
  std::vector<bool> quoted_;
  std::string digits_;  // a cell's number as JSON writes it, reused
};

// The delimiter of a file with this header: the chosen one, or (0) ';' when the header holds ';' and no ','
// outside quotes (as spreadsheets write CSV where the comma is the decimal separator), else ','.
[[nodiscard]] char CsvDelimiter(std::string_view header, char chosen);

// True when the header has one column: no delimiter outside quotes.
[[nodiscard]] bool CsvHasOneColumn(std::string_view header, char delimiter);

// How a line of a CSV record ends it: with a quoted cell still open (the record goes on after the line break)
// or not, and where the open cell's quote is when it opened on this line.
struct CsvLineEnd {
  bool inQuotes = false;
  std::size_t quoteAt = std::string_view::npos;  // byte offset of the open cell's quote on this line
};
// Scans a line of a record that starts inside a quoted cell when `inQuotes`. A quote opens a cell only at the
// cell's start (a quote elsewhere in an unquoted cell is the parser's fault to report); delimiter 0 reads the
// header of a file whose delimiter is still to be detected, where every quote opens or closes.
[[nodiscard]] CsvLineEnd ScanCsvLine(std::string_view line, bool inQuotes, char delimiter);

// The cells of one CSV record; false with the 0-based byte offset of the fault in `faultAt`.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells, std::vector<bool>& quoted,
                  std::size_t& faultAt, std::string& problem, char delimiter = ',');

}  // namespace corvane_tool
