#include "CsvRecords.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace corvane_tool {
namespace {

using corvane::Value;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(\.[0-9]+)? : the number grammar of JSON without an exponent.
bool ReadNumber(std::string_view text, Value& number) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
  std::size_t decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++decimals;
    if (decimals == 0) return false;
  }
  if (i != text.size()) return false;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  number = Value::Number(value, static_cast<int>(std::min<std::size_t>(decimals, INT_MAX)));
  return true;
}

JsonParseResult Fault(std::string_view line, std::size_t offset, std::string message) {
  JsonParseResult r;
  r.message = std::move(message);
  r.line = 1;
  r.column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++r.column;
  }
  return r;
}

// Where the cell after the one starting at `start` starts (a well-formed line, already split).
std::size_t NextCellStart(std::string_view line, std::size_t start) {
  bool inQuotes = false;
  for (std::size_t i = start; i < line.size(); ++i) {
    if (line[i] == '"') inQuotes = !inQuotes;
    if (line[i] == ',' && !inQuotes) return i + 1;
  }
  return line.size();
}

}  // namespace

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

bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells, std::vector<bool>& quoted,
                  std::size_t& faultAt, std::string& problem) {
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
          problem = "this quoted cell is not closed on its line (a cell cannot span lines)";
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
      if (i < line.size() && line[i] != ',') {
        faultAt = i;
        problem = "expected ',' after the closing quote of a cell";
        return false;
      }
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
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
    ++i;  // the comma
  }
}

std::unique_ptr<CsvRecordParser> CsvRecordParser::FromHeader(std::string_view header,
                                                             const std::vector<std::string>& dateColumns,
                                                             JsonParseResult& problem) {
  std::unique_ptr<CsvRecordParser> parser(new CsvRecordParser());
  std::vector<bool> quoted;
  std::size_t faultAt = 0;
  std::string message;
  if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // a byte-order mark is no name
  if (!SplitCsvLine(header, parser->names_, quoted, faultAt, message)) {
    problem = Fault(header, faultAt, message);
    return nullptr;
  }
  for (std::size_t i = 0; i < parser->names_.size(); ++i) {
    const std::string& name = parser->names_[i];
    if (corvane::Trim(name).empty()) {
      problem = Fault(header, 0, "header cell " + std::to_string(i + 1) + " names no variable");
      return nullptr;
    }
    if (std::find(parser->names_.begin(), parser->names_.begin() + static_cast<std::ptrdiff_t>(i), name) !=
        parser->names_.begin() + static_cast<std::ptrdiff_t>(i)) {
      problem = Fault(header, 0, "the header names \"" + name + "\" twice");
      return nullptr;
    }
  }
  parser->isDate_.assign(parser->names_.size(), false);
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

JsonParseResult CsvRecordParser::Parse(std::string_view line) {
  std::size_t faultAt = 0;
  std::string message;
  if (!SplitCsvLine(line, cells_, quoted_, faultAt, message)) return Fault(line, faultAt, message);
  if (cells_.size() != names_.size()) {
    return Fault(line, 0, std::to_string(cells_.size()) + (cells_.size() == 1 ? " cell" : " cells") +
                              ", but the header names " + std::to_string(names_.size()));
  }
  corvane::HashPtr hash = corvane::Hash::Make();
  hash->Reserve(names_.size());
  std::size_t cellStart = 0;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    Value value;
    if (isDate_[i]) {
      corvane::DateValue date;
      if (!ParseIsoDate(corvane::Trim(cells_[i]), date)) {
        // Placed at the start of the line's i-th cell, found again by counting commas outside quotes.
        return Fault(line, cellStart, "column \"" + names_[i] + "\": expected a date as YYYY-MM-DD, or an empty cell");
      }
      value = Value(date);
    } else if (quoted_[i] || !ReadNumber(cells_[i], value)) {
      cells_[i].shrink_to_fit();
      value = Value(std::move(cells_[i]));
    }
    hash->Set(names_[i], std::move(value));
    cellStart = NextCellStart(line, cellStart);
  }
  JsonParseResult result;
  result.ok = true;
  result.value = Value(hash);
  return result;
}

}  // namespace corvane_tool
