#include "JsonInput.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "Utf8.h"
#include "value/Calendar.h"

namespace corvane_tool {
namespace {

using corvane::Value;

// Thrown inside the parser only, to unwind to ParseDocument with the offset of the fault.
struct ParseFault {
  std::size_t offset;
  std::string message;
};

// ---- Dates and timestamps ---------------------------------------------------------------------------------

bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

// "YYYY-MM-DD" at the start of the text, a valid Gregorian day of the years 1 to 9999.
bool ParseIsoDay(std::string_view text, std::int64_t& julianDay) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day)) return false;
  if (!corvane::IsValidCivil(year, month, day)) return false;
  julianDay = corvane::JulianDayFromCivil(year, month, day);
  return true;
}

bool ParseIsoDate(std::string_view text, corvane::DateValue& date) {
  if (text.empty()) {
    date = {};
    return true;
  }
  return text.size() == 10 && ParseIsoDay(text, date.julianDay);
}

// "YYYY-MM-DDTHH:MM:SS" with an optional ".mmm".
bool ParseIsoTimestamp(std::string_view text, corvane::TimestampValue& stamp) {
  if (text.empty()) {
    stamp = {};
    return true;
  }
  if (text.size() != 19 && text.size() != 23) return false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milli = 0;
  if (!ParseIsoDay(text, stamp.julianDay) || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  if (!ReadDigits(text, 11, 2, hour) || !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second)) {
    return false;
  }
  if (text.size() == 23 && (text[19] != '.' || !ReadDigits(text, 20, 3, milli))) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  stamp.millisecond = ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + milli;
  return true;
}

// ---- The parser -------------------------------------------------------------------------------------------

class Parser {
 public:
  Parser() = default;
  explicit Parser(std::string_view text) { Start(text); }

  // Begins a new document; the working memory of the previous one is kept for reuse.
  void Start(std::string_view text) {
    text_ = text;
    pos_ = 0;
    firstValueOffset_ = 0;
    // A byte-order mark is no part of the document.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  Value ParseDocument() {
    SkipBlanks();
    Value value = ParseValue(0);
    SkipBlanks();
    if (pos_ != text_.size()) Fail("unexpected content after the JSON value");
    return value;
  }

  [[nodiscard]] std::size_t FirstValueOffset() const { return firstValueOffset_; }

 private:
  [[noreturn]] void Fail(std::string message) const { throw ParseFault{pos_, std::move(message)}; }
  [[noreturn]] static void FailAt(std::size_t offset, std::string message) {
    throw ParseFault{offset, std::move(message)};
  }

  [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char Peek() const { return text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++pos_;
  }

  void Expect(char c, const char* what) {
    SkipBlanks();
    if (AtEnd() || Peek() != c) Fail(AtEnd() ? std::string("unexpected end of input: ") + what : what);
    ++pos_;
  }

  Value ParseValue(int depth) {
    if (depth == 0) firstValueOffset_ = pos_;
    if (AtEnd()) Fail("unexpected end of input: expected a value");
    switch (Peek()) {
      case '{': return ParseObject(depth + 1);
      case '[': return ParseArray(depth + 1);
      case '"': return Value(ParseString());
      case 't': return ParseWord("true", Value(true));
      case 'f': return ParseWord("false", Value(false));
      case 'n': return ParseWord("null", Value());
      default: break;
    }
    if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ParseNumber();
    Fail(DescribeUnexpected());
  }

  [[nodiscard]] std::string DescribeUnexpected() const {
    const auto c = static_cast<unsigned char>(Peek());
    if (c >= 0x21 && c < 0x7F) return std::string("unexpected character '") + char(c) + "'";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "unexpected byte 0x%02X", unsigned{c});
    return buffer;
  }

  Value ParseWord(std::string_view word, Value value) {
    if (text_.substr(pos_, word.size()) != word) Fail(DescribeUnexpected());
    pos_ += word.size();
    return value;
  }

  void CheckDepth(int depth) const {
    if (depth > kMaxJsonDepth) Fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }

  Value ParseArray(int depth) {
    CheckDepth(depth);
    ++pos_;  // '['
    Value array = Value::NewArray();
    SkipBlanks();
    if (!AtEnd() && Peek() == ']') {
      ++pos_;
      return array;
    }
    for (;;) {
      SkipBlanks();
      array.ArrayRef()->push_back(ParseValue(depth));
      SkipBlanks();
      if (AtEnd()) Fail("unexpected end of input: expected ',' or ']'");
      if (Peek() == ']') {
        ++pos_;
        array.ArrayRef()->shrink_to_fit();
        return array;
      }
      if (Peek() != ',') Fail("expected ',' or ']'");
      ++pos_;
    }
  }

  Value ParseObject(int depth) {
    CheckDepth(depth);
    ++pos_;  // '{'
    // The members are gathered first so that the hash is made at its exact size: a run holds many
    // thousands of records, and a grown entry vector would keep up to half its room unused.
    const auto level = static_cast<std::size_t>(depth);
    if (members_.size() <= level) members_.resize(level + 1);
    members_[level].clear();
    std::size_t firstValueAt = 0;
    SkipBlanks();
    if (!AtEnd() && Peek() == '}') {
      ++pos_;
      return Value::NewHash();
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail("unexpected end of input: expected a member name");
      if (Peek() != '"') Fail("expected a member name in double quotes");
      std::string key = ParseString();
      Expect(':', "expected ':' after the member name");
      SkipBlanks();
      if (members_[level].empty()) firstValueAt = pos_;
      Value value = ParseValue(depth);  // may grow members_ for deeper levels
      members_[level].emplace_back(std::move(key), std::move(value));
      SkipBlanks();
      if (AtEnd()) Fail("unexpected end of input: expected ',' or '}'");
      if (Peek() == '}') {
        ++pos_;
        break;
      }
      if (Peek() != ',') Fail("expected ',' or '}'");
      ++pos_;
    }
    std::vector<corvane::Hash::Entry>& members = members_[level];
    if (members.size() == 1 && IsTag(members.front().first)) {
      Value tagged = TaggedValue(members.front().first, members.front().second, firstValueAt);
      members.clear();
      return tagged;
    }
    corvane::HashPtr hash = corvane::Hash::Make();
    hash->Reserve(members.size());
    for (auto& [key, value] : members) hash->Set(key, std::move(value));  // a repeated key keeps its first place
    members.clear();
    return Value(hash);
  }

  static bool IsTag(std::string_view key) { return key == "$date" || key == "$timestamp"; }

  // The one-member objects {"$date": ...} and {"$timestamp": ...} stand for dates and timestamps.
  static Value TaggedValue(std::string_view key, const Value& value, std::size_t valueAt) {
    if (key == "$date") {
      corvane::DateValue date;
      if (!value.IsText() || !ParseIsoDate(value.Text(), date)) {
        FailAt(valueAt, "invalid $date: expected a valid day as \"YYYY-MM-DD\", or \"\"");
      }
      return Value(date);
    }
    corvane::TimestampValue stamp;
    if (!value.IsText() || !ParseIsoTimestamp(value.Text(), stamp)) {
      FailAt(valueAt, "invalid $timestamp: expected \"YYYY-MM-DDTHH:MM:SS\" or \"YYYY-MM-DDTHH:MM:SS.mmm\", or \"\"");
    }
    return Value(stamp);
  }

  // Grammar of RFC 8259: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  Value ParseNumber() {
    const std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (AtEnd() || !IsDigit(Peek())) Fail("invalid number: expected a digit");
    if (Peek() == '0') {
      ++pos_;
      if (!AtEnd() && IsDigit(Peek())) Fail("invalid number: leading zero");
    } else {
      SkipDigits();
    }
    std::size_t fractionDigits = 0;
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      if (AtEnd() || !IsDigit(Peek())) Fail("invalid number: expected a digit after '.'");
      fractionDigits = SkipDigits();
    }
    bool negativeExponent = false;
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
        negativeExponent = Peek() == '-';
        ++pos_;
      }
      if (AtEnd() || !IsDigit(Peek())) Fail("invalid number: expected a digit in the exponent");
      SkipDigits();
    }
    const std::string_view token = text_.substr(start, pos_ - start);
    double number = 0.0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), number);
    if (ec == std::errc::result_out_of_range) {
      // Too small to hold is zero; too large is no number this system can use.
      if (!negativeExponent) FailAt(start, "number out of range");
      number = token.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != token.data() + token.size()) {
      FailAt(start, "invalid number");
    }
    if (fractionDigits > std::size_t{INT_MAX}) FailAt(start, "number has too many decimals");
    return Value::Number(number, static_cast<int>(fractionDigits));
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::size_t SkipDigits() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(Peek())) ++pos_;
    return pos_ - start;
  }

  std::string ParseString() {
    ++pos_;  // opening quote
    // Most texts are plain ASCII without escapes: copied in one piece, at their exact size.
    const std::size_t start = pos_;
    while (!AtEnd()) {
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++pos_;
        return std::string(text_.substr(start, pos_ - 1 - start));
      }
      if (c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    std::string out(text_.substr(start, pos_ - start));
    for (;;) {
      if (AtEnd()) Fail("unexpected end of input: unterminated string");
      const auto c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++pos_;
        out.shrink_to_fit();  // no spare room left by the growth above
        return out;
      }
      if (c == '\\') {
        ParseEscape(out);
      } else if (c < 0x20) {
        Fail("control character in string (write it as an escape)");
      } else if (c < 0x80) {
        out.push_back(char(c));
        ++pos_;
      } else {
        CopyUtf8Sequence(out);
      }
    }
  }

  void ParseEscape(std::string& out) {
    ++pos_;  // backslash
    if (AtEnd()) Fail("unexpected end of input: unterminated string");
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"': out.push_back('"'); return;
      case '\\': out.push_back('\\'); return;
      case '/': out.push_back('/'); return;
      case 'b': out.push_back('\b'); return;
      case 'f': out.push_back('\f'); return;
      case 'n': out.push_back('\n'); return;
      case 'r': out.push_back('\r'); return;
      case 't': out.push_back('\t'); return;
      case 'u': AppendUtf8(out, ParseUnicodeEscape()); return;
      default: --pos_; Fail("invalid escape in string");
    }
  }

  // The code point of a \uXXXX escape (already past "\u"), joining a surrogate pair.
  std::uint32_t ParseUnicodeEscape() {
    const std::size_t escapeStart = pos_ - 2;
    const std::uint32_t first = ReadHex4();
    if (first >= 0xDC00 && first <= 0xDFFF) FailAt(escapeStart, "invalid \\u escape: lone low surrogate");
    if (first < 0xD800 || first > 0xDBFF) return first;
    if (text_.substr(pos_, 2) != "\\u") FailAt(escapeStart, "invalid \\u escape: high surrogate without its pair");
    pos_ += 2;
    const std::uint32_t second = ReadHex4();
    if (second < 0xDC00 || second > 0xDFFF) FailAt(escapeStart, "invalid \\u escape: high surrogate without its pair");
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
  }

  std::uint32_t ReadHex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (AtEnd()) Fail("unexpected end of input: unterminated string");
      const char c = Peek();
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') digit = std::uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f') digit = std::uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = std::uint32_t(c - 'A' + 10);
      else Fail("invalid \\u escape: expected four hexadecimal digits");
      value = value * 16 + digit;
      ++pos_;
    }
    return value;
  }

  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }

  // One well-formed UTF-8 sequence, copied as is.
  void CopyUtf8Sequence(std::string& out) {
    const int length = Utf8SequenceLength(text_.substr(pos_));
    if (length < 0) Fail("invalid UTF-8 in string");
    out.append(text_.substr(pos_, static_cast<std::size_t>(length)));
    pos_ += static_cast<std::size_t>(length);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t firstValueOffset_ = 0;
  std::vector<std::vector<corvane::Hash::Entry>> members_;  // per nesting level: the object being read
};

// 1-based line and column of a byte offset; columns count characters (UTF-8 lead bytes), not bytes.
void LocateOffset(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
}

JsonParseResult Failure(std::string_view text, std::size_t offset, std::string message) {
  JsonParseResult result;
  result.message = std::move(message);
  LocateOffset(text, offset, result.line, result.column);
  return result;
}

}  // namespace

JsonParseResult ParseJsonValue(std::string_view text) {
  Parser parser(text);
  try {
    JsonParseResult result;
    result.value = parser.ParseDocument();
    result.ok = true;
    return result;
  } catch (const ParseFault& fault) {
    return Failure(text, fault.offset, fault.message);
  }
}

namespace {

// A parsed document that must be an object.
JsonParseResult ParseObjectDocument(Parser& parser, std::string_view text) {
  try {
    JsonParseResult result;
    result.value = parser.ParseDocument();
    if (!result.value.IsHash()) {
      return Failure(text, parser.FirstValueOffset(), "expected a JSON object of names and values at top level");
    }
    result.ok = true;
    return result;
  } catch (const ParseFault& fault) {
    return Failure(text, fault.offset, fault.message);
  }
}

}  // namespace

JsonParseResult ParseJsonObject(std::string_view text) {
  Parser parser(text);
  return ParseObjectDocument(parser, text);
}

struct JsonObjectParser::Impl {
  Parser parser;
};

JsonObjectParser::JsonObjectParser() : impl_(std::make_unique<Impl>()) {}
JsonObjectParser::~JsonObjectParser() = default;

JsonParseResult JsonObjectParser::Parse(std::string_view text) {
  impl_->parser.Start(text);
  return ParseObjectDocument(impl_->parser, text);
}

FileReadResult ReadInputFile(const std::string& path, std::istream& standardInput) {
  FileReadResult result;
  if (path == "-") {
    result.bytes.assign(std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>());
    if (standardInput.bad()) {
      result.message = "read error";
      return result;
    }
    result.ok = true;
    return result;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    result.message = "is a directory";
    return result;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.message = std::strerror(errno);
    return result;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) {
    result.message = "read error";
    return result;
  }
  result.bytes = std::move(bytes).str();
  result.ok = true;
  return result;
}

JsonFileResult LoadJsonObjectFile(std::string_view role, const std::string& path, std::istream& standardInput) {
  JsonFileResult result;
  const std::string name =
      std::string(role) + (path == "-" ? std::string(" (standard input)") : " '" + path + "'");
  const FileReadResult file = ReadInputFile(path, standardInput);
  if (!file.ok) {
    result.message = "cannot read " + name + ": " + file.message;
    return result;
  }
  JsonParseResult parsed = ParseJsonObject(file.bytes);
  if (!parsed.ok) {
    result.message = name + ": line " + std::to_string(parsed.line) + ", column " + std::to_string(parsed.column) +
                     ": " + parsed.message;
    return result;
  }
  result.value = std::move(parsed.value);
  result.ok = true;
  return result;
}

}  // namespace corvane_tool
