#include "formats/CsvRecords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>
#include <unordered_set>

#include "value/Calendar.h"

namespace corvane_tool {
namespace {

using corvane::Value;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest prefix of `text` in the grammar -?(0|[1-9][0-9]*)(\.[0-9]+)?, JSON's number
// without an exponent; 0 when there is none. `decimals` gets the digits after the ".".
std::size_t PointNumberPrefix(std::string_view text, std::size_t& decimals) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t integerStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t integerDigits = i - integerStart;
  if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) return 0;
  decimals = 0;
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++decimals;
  }
  return i;
}

// A number with a decimal point: 1234.56, -12 (and never 1.234,56 nor 012). `json` gets it as JSON writes it.
bool PointNumber(std::string_view text, std::string& json, std::size_t& decimals) {
  if (text.empty() || PointNumberPrefix(text, decimals) != text.size()) return false;
  json.assign(text);
  return true;
}

// A number with a decimal comma, thousands optionally grouped by ".": 1.234,56, 1234,56, -0,45, 12
// (and never 12.5 nor 012). `json` gets it as JSON writes it: 1234.56.
bool CommaNumber(std::string_view text, std::string& json, std::size_t& decimals) {
  json.clear();
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') json.push_back(text[i++]);
  const std::size_t integerStart = i;
  while (i < text.size() && IsDigit(text[i])) json.push_back(text[i++]);
  const std::size_t leading = i - integerStart;
  if (leading == 0 || (leading > 1 && text[integerStart] == '0')) return false;
  if (i < text.size() && text[i] == '.') {
    // Groups of three after a first group of one to three digits, none of them a lone 0.
    if (leading > 3 || text[integerStart] == '0') return false;
    while (i < text.size() && text[i] == '.') {
      if (i + 4 > text.size() || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3])) {
        return false;
      }
      json.append(text.substr(i + 1, 3));
      i += 4;
    }
    if (i < text.size() && IsDigit(text[i])) return false;
  }
  decimals = 0;
  if (i < text.size() && text[i] == ',') {
    json.push_back('.');
    ++i;
    while (i < text.size() && IsDigit(text[i])) json.push_back(text[i++]), ++decimals;
    if (decimals == 0) return false;
  }
  return i == text.size();
}

// A number in exponent notation, 1e5 or -2.5E-3: JSON reads it, a CSV cell is not read as one.
bool ExponentNumber(std::string_view text) {
  std::size_t decimals = 0;
  std::size_t i = PointNumberPrefix(text, decimals);
  if (i == 0 || i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
  if (++i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), IsDigit);
}

// The number `json` stands for, when a number holds it as written.
bool ReadJsonNumber(std::string_view json, std::string_view cell, std::size_t decimals, Value& number,
                    std::string& problem) {
  double value = 0;
  if (std::from_chars(json.data(), json.data() + json.size(), value).ec == std::errc::result_out_of_range) {
    // Without an exponent, a number out of range is too large unless its whole part is 0.
    const std::string_view whole = json.substr(0, json.find('.'));
    value = whole == "0" || whole == "-0" ? 0.0 : HUGE_VAL;
  }
  if (!NumberHeldAsWritten(json, value, problem, cell)) return false;
  number = Value::Number(value, static_cast<int>(std::min<std::size_t>(decimals, INT_MAX)));
  return true;
}

// A fault at a byte offset of a record, placed by the record's line (1 for its first) and the column there.
JsonParseResult Fault(std::string_view record, std::size_t offset, std::string message) {
  JsonParseResult r;
  r.message = std::move(message);
  r.line = 1;
  r.column = 1;
  for (std::size_t i = 0; i < offset && i < record.size(); ++i) {
    if (record[i] == '\n') {
      ++r.line;
      r.column = 1;
    } else if ((static_cast<unsigned char>(record[i]) & 0xC0) != 0x80) {
      ++r.column;
    }
  }
  return r;
}

// Where the cell after the one starting at `start` starts (a well-formed line, already split).
std::size_t NextCellStart(std::string_view line, std::size_t start, char delimiter) {
  bool inQuotes = false;
  for (std::size_t i = start; i < line.size(); ++i) {
    if (line[i] == '"') inQuotes = !inQuotes;
    if (line[i] == delimiter && !inQuotes) return i + 1;
  }
  return line.size();
}

// A cell as a notice quotes it: a long one is cut.
std::string QuotedCell(std::string_view cell) {
  return "\"" + std::string(cell.substr(0, 40)) + (cell.size() > 40 ? "...\"" : "\"");
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

char CsvDelimiter(std::string_view header, char chosen) {
  if (chosen != 0) return chosen;
  bool inQuotes = false;
  bool semicolon = false;
  for (const char c : header) {
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    if (c == ',') return ',';
    if (c == ';') semicolon = true;
  }
  return semicolon ? ';' : ',';
}

bool CsvHasOneColumn(std::string_view header, char delimiter) {
  bool inQuotes = false;
  for (const char c : header) {
    if (c == '"') inQuotes = !inQuotes;
    if (c == delimiter && !inQuotes) return false;
  }
  return true;
}

CsvLineEnd ScanCsvLine(std::string_view line, bool inQuotes, char delimiter) {
  CsvLineEnd end;
  bool cellStart = !inQuotes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      // A quote closes the cell unless a second one follows: "" is a quote inside it.
      if (c == '"' && !(i + 1 < line.size() && line[i + 1] == '"')) {
        inQuotes = false;
      } else if (c == '"') {
        ++i;
      }
    } else if (c == '"' && (cellStart || delimiter == 0)) {
      inQuotes = true;
      end.quoteAt = i;
    }
    cellStart = !inQuotes && c == delimiter;
  }
  end.inQuotes = inQuotes;
  if (!inQuotes) end.quoteAt = std::string_view::npos;
  return end;
}

bool ParseCsvDelimiter(std::string_view text, char& delimiter) {
  if (text == "," || text == ";" || text == "|" || text == "\t") {
    delimiter = text[0];
    return true;
  }
  if (text == "\\t" || corvane::UpperAscii(std::string(text)) == "TAB") {
    delimiter = '\t';
    return true;
  }
  return false;
}

DateFormat::DateFormat() {
  std::string problem;
  (void)Parse("YYYY-MM-DD", *this, problem);
}

bool DateFormat::Parse(std::string_view text, DateFormat& format, std::string& problem) {
  std::vector<Part> parts;
  int seen[3] = {0, 0, 0};
  for (std::size_t i = 0; i < text.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    std::size_t run = 0;
    while (i + run < text.size() && std::tolower(static_cast<unsigned char>(text[i + run])) == c) ++run;
    Part part;
    if (c == 'd' && run <= 2) {
      part = {Field::kDay, run == 2 ? 2u : 1u, 2, 0};
    } else if (c == 'm' && run <= 2) {
      part = {Field::kMonth, run == 2 ? 2u : 1u, 2, 0};
    } else if (c == 'y' && run == 4) {
      part = {Field::kYear, 4, 4, 0};
    } else if (IsAsciiLetter(c) || IsDigit(c)) {
      problem = "\"" + std::string(text) +
                "\" is no date format: write dd, mm and yyyy (d and m for one or two "
                "digits) with separators, such as dd/mm/yyyy";
      return false;
    } else {
      part = {Field::kLiteral, 0, 0, text[i]};
      run = 1;
    }
    if (part.field != Field::kLiteral && ++seen[static_cast<int>(part.field)] > 1) {
      problem = "\"" + std::string(text) + "\" names the day, the month or the year twice";
      return false;
    }
    parts.push_back(part);
    i += run;
  }
  if (seen[0] != 1 || seen[1] != 1 || seen[2] != 1) {
    problem = "\"" + std::string(text) + "\" is no date format: it needs dd, mm and yyyy, such as dd/mm/yyyy";
    return false;
  }
  // Fields of one or two digits need a separator after them to know where they end.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].minDigits != parts[i].maxDigits && parts[i + 1].field != Field::kLiteral) {
      problem = "\"" + std::string(text) + "\": d or m must be followed by a separator";
      return false;
    }
  }
  format.parts_ = std::move(parts);
  format.text_ = std::string(text);
  return true;
}

bool DateFormat::Read(std::string_view text, corvane::DateValue& date) const {
  if (text.empty()) {
    date = {};
    return true;
  }
  int values[3] = {0, 0, 0};
  std::size_t at = 0;
  for (const Part& part : parts_) {
    if (part.field == Field::kLiteral) {
      if (at >= text.size() || text[at] != part.literal) return false;
      ++at;
      continue;
    }
    std::size_t digits = 0;
    int value = 0;
    while (digits < part.maxDigits && at < text.size() && IsDigit(text[at])) {
      value = value * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits < part.minDigits) return false;
    values[static_cast<int>(part.field)] = value;
  }
  if (at != text.size()) return false;
  const int day = values[static_cast<int>(Field::kDay)];
  const int month = values[static_cast<int>(Field::kMonth)];
  const int year = values[static_cast<int>(Field::kYear)];
  if (!corvane::IsValidCivil(year, month, day)) return false;
  date.julianDay = corvane::JulianDayFromCivil(year, month, day);
  return true;
}

bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells, std::vector<bool>& quoted,
                  std::size_t& faultAt, std::string& problem, char delimiter) {
  cells.clear();
  quoted.clear();
  std::size_t i = 0;
  for (;;) {
    std::string cell;
    bool isQuoted = false;
    if (i < line.size() && line[i] == '"') {
      isQuoted = true;
      const std::size_t open = i++;
      for (;;) {
        if (i >= line.size()) {
          faultAt = open;
          problem = "this quoted cell is never closed";
          return false;
        }
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            cell.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.push_back(line[i++]);
      }
      if (i < line.size() && line[i] != delimiter) {
        faultAt = i;
        problem = std::string("expected '") + (delimiter == '\t' ? std::string("\\t") : std::string(1, delimiter)) +
                  "' after the closing quote of a cell";
        return false;
      }
    } else {
      const std::size_t end = std::min(line.find(delimiter, i), line.size());
      cell.assign(line.substr(i, end - i));
      if (cell.find('"') != std::string::npos) {
        faultAt = i + cell.find('"');
        problem = "a quote inside an unquoted cell (quote the whole cell and double the quote)";
        return false;
      }
      i = end;
    }
    cells.push_back(std::move(cell));
    quoted.push_back(isQuoted);
    if (i >= line.size()) return true;
    ++i;  // the delimiter
  }
}

std::unique_ptr<CsvRecordParser> CsvRecordParser::FromHeader(std::string_view header,
                                                             const std::vector<std::string>& dateColumns,
                                                             JsonParseResult& problem, const CsvFormat& format,
                                                             CsvNotices notices) {
  std::unique_ptr<CsvRecordParser> parser(new CsvRecordParser());
  std::vector<bool> quoted;
  std::size_t faultAt = 0;
  std::string message;
  if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // a byte-order mark is no name
  if (!format.dateFormat.empty() && !DateFormat::Parse(format.dateFormat, parser->dateFormat_, message)) {
    problem = Fault(header, 0, "--date-format " + message);
    return nullptr;
  }
  parser->decimalComma_ = format.decimalComma;
  parser->delimiter_ = CsvDelimiter(header, format.delimiter);
  parser->notices_ = std::move(notices);
  if (format.delimiter == 0 && parser->delimiter_ == ';' && parser->notices_.print) {
    parser->notices_.print("reading " + parser->notices_.fileName +
                           " as ';'-separated (detected from the header); use --delimiter to choose");
  }
  if (!SplitCsvLine(header, parser->names_, quoted, faultAt, message, parser->delimiter_)) {
    problem = Fault(header, faultAt, message);
    return nullptr;
  }
  std::unordered_set<std::string_view> seen;  // a wide header is checked in linear time
  seen.reserve(parser->names_.size());
  for (std::size_t i = 0; i < parser->names_.size(); ++i) {
    const std::string& name = parser->names_[i];
    if (corvane::Trim(name).empty()) {
      problem = Fault(header, 0, "header cell " + std::to_string(i + 1) + " names no variable");
      return nullptr;
    }
    if (!seen.insert(name).second) {
      problem = Fault(header, 0, "the header names \"" + name + "\" twice");
      return nullptr;
    }
  }
  parser->isDate_.assign(parser->names_.size(), false);
  parser->noticed_.assign(parser->names_.size(), false);
  for (const std::string& column : dateColumns) {
    const auto found = std::find(parser->names_.begin(), parser->names_.end(), column);
    if (found == parser->names_.end()) {
      problem = Fault(header, 0, "--date-columns names \"" + column + "\", which the header lacks");
      return nullptr;
    }
    parser->isDate_[static_cast<std::size_t>(found - parser->names_.begin())] = true;
  }
  return parser;
}

// Says once per column that a text looks like a number written in another way than the file is read in:
// a formula would take it for a text, and arithmetic on it would not give the number meant.
void CsvRecordParser::NoticeLookAlike(std::size_t column) {
  const std::string& cell = cells_[column];
  std::string why;
  std::size_t decimals = 0;
  if (!decimalComma_ && cell.find(',') != std::string::npos && CommaNumber(cell, digits_, decimals)) {
    why =
        "look like numbers written with a decimal comma; they are read as texts (--decimal-comma reads them "
        "as numbers)";
  } else if (quoted_[column]) {
    return;  // a quoted cell is a text by choice
  } else if (decimalComma_ && cell.find('.') != std::string::npos && PointNumber(cell, digits_, decimals)) {
    why = "look like numbers written with a decimal point, but --decimal-comma is in force; they are read as texts";
  } else if (ExponentNumber(cell)) {
    why = "look like numbers in exponent notation, which CSV cells are not read as; they are read as texts";
  } else {
    return;
  }
  noticed_[column] = true;
  notices_.print(notices_.fileName + ": column \"" + names_[column] + "\": cells such as " + QuotedCell(cell) + " " +
                 why);
}

bool CsvRecordParser::ReadCell(std::size_t column, Value& value, std::string& problem) {
  std::string& cell = cells_[column];
  if (isDate_[column]) {
    corvane::DateValue date;
    if (!dateFormat_.Read(corvane::Trim(cell), date)) {
      problem = "expected a date as " + dateFormat_.text() + ", or an empty cell";
      return false;
    }
    value = Value(date);
    return true;
  }
  const bool quoted = quoted_[column];
  std::size_t decimals = 0;
  // With a decimal comma, a quoted cell written as a number with its comma is a number: a ','-separated
  // file has to quote it. Any other quoted cell is a text.
  const bool number = decimalComma_
                          ? (!quoted || cell.find(',') != std::string::npos) && CommaNumber(cell, digits_, decimals)
                          : !quoted && PointNumber(cell, digits_, decimals);
  if (number) return ReadJsonNumber(digits_, cell, decimals, value, problem);
  if (!noticed_[column] && notices_.print) NoticeLookAlike(column);
  cell.shrink_to_fit();
  value = Value(std::move(cell));
  return true;
}

JsonParseResult CsvRecordParser::Parse(std::string_view line) {
  std::size_t faultAt = 0;
  std::string message;
  if (!SplitCsvLine(line, cells_, quoted_, faultAt, message, delimiter_)) return Fault(line, faultAt, message);
  if (cells_.size() != names_.size()) {
    return Fault(line, 0,
                 std::to_string(cells_.size()) + (cells_.size() == 1 ? " cell" : " cells") + ", but the header names " +
                     std::to_string(names_.size()));
  }
  corvane::HashPtr hash = corvane::Hash::Make();
  hash->Reserve(names_.size());
  std::size_t cellStart = 0;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    Value value;
    if (!ReadCell(i, value, message)) {
      // Placed at the start of the line's i-th cell, found again by counting delimiters outside quotes.
      return Fault(line, cellStart, "column \"" + names_[i] + "\": " + message);
    }
    hash->Set(names_[i], std::move(value));
    cellStart = NextCellStart(line, cellStart, delimiter_);
  }
  // Made with its value rather than assigned one: gcc 12 under the thread sanitizer takes the assignment into an
  // empty value for a read of an unset pointer (-Wmaybe-uninitialized).
  return JsonParseResult{.ok = true, .value = Value(std::move(hash)), .message = {}, .line = 0, .column = 0};
}

}  // namespace corvane_tool
