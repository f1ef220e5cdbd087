#include "formats/JsonInput.h"

// Not with RAPIDJSON_SSE2: its scan of texts sixteen bytes at a time lets the control characters 0x1A to 0x1F
// through unescaped.
#include <rapidjson/reader.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "formats/JsonReadRoutes.h"
#include "value/Calendar.h"

namespace corvane_tool {
namespace {

using corvane::Value;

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

}  // namespace

bool ParseIsoDate(std::string_view text, corvane::DateValue& date) {
  if (text.empty()) {
    date = {};
    return true;
  }
  return text.size() == 10 && ParseIsoDay(text, date.julianDay);
}

namespace {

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

// ---- Numbers held as written ---------------------------------------------------------------------------------

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The significant digits of a number written in JSON's grammar: the digits from the first nonzero one to the
// last nonzero one, and the power of ten of the first.
struct SignificantDigits {
  std::string_view integer;   // the digits before the "."
  std::string_view fraction;  // the digits after it
  std::size_t first = 0;      // index of the first significant digit in integer + fraction
  std::size_t count = 0;      // 0 for a zero
  long long exponent = 0;

  [[nodiscard]] char At(std::size_t i) const { return i < integer.size() ? integer[i] : fraction[i - integer.size()]; }
};

SignificantDigits DigitsOf(std::string_view written) {
  SignificantDigits d;
  std::size_t i = !written.empty() && written[0] == '-' ? 1 : 0;
  const std::size_t integerStart = i;
  while (i < written.size() && IsDigitChar(written[i])) ++i;
  d.integer = written.substr(integerStart, i - integerStart);
  if (i < written.size() && written[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < written.size() && IsDigitChar(written[i])) ++i;
    d.fraction = written.substr(fractionStart, i - fractionStart);
  }
  long long exponent = 0;
  if (i < written.size() && (written[i] == 'e' || written[i] == 'E')) {
    const bool negative = ++i < written.size() && written[i] == '-';
    if (i < written.size() && (written[i] == '-' || written[i] == '+')) ++i;
    for (; i < written.size() && IsDigitChar(written[i]); ++i) {
      exponent = std::min<long long>(exponent * 10 + (written[i] - '0'), 1'000'000'000);  // far past any double
    }
    if (negative) exponent = -exponent;
  }
  const std::size_t total = d.integer.size() + d.fraction.size();
  while (d.first < total && d.At(d.first) == '0') ++d.first;
  std::size_t end = total;
  while (end > d.first && d.At(end - 1) == '0') --end;
  d.count = end - d.first;
  d.exponent = static_cast<long long>(d.integer.size()) - 1 - static_cast<long long>(d.first) + exponent;
  return d;
}

// Whether `value` (finite, nonzero), written with as many significant digits as `written` has, shows those
// very digits: then the number reads back as written. That holds for the shortest digits of a double (0.1,
// 0.30000000000000004) and for its exact expansion (2^60 written in full), never for digits it lost.
bool ShowsAsWritten(double value, const SignificantDigits& written) {
  // The exact expansion of a double has at most 767 significant digits; more written ones cannot all show.
  constexpr std::size_t kMostDigits = 800;
  if (written.count > kMostDigits) return false;
  std::array<char, kMostDigits + 16> text{};
  const int precision = static_cast<int>(written.count) - 1;
  const char* const end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific, precision).ptr;
  std::size_t i = text[0] == '-' ? 1 : 0;
  std::size_t matched = 0;
  for (; text.data() + i < end && text[i] != 'e'; ++i) {
    if (text[i] == '.') continue;
    if (matched >= written.count || text[i] != written.At(written.first + matched)) return false;
    ++matched;
  }
  int exponent = 0;
  const char* from = text.data() + i + 1;
  if (from < end && *from == '+') ++from;
  std::from_chars(from, end, exponent);
  return matched == written.count && exponent == written.exponent;
}

// The number as a message quotes it: a very long one is cut.
std::string Shown(std::string_view written) {
  if (written.size() <= 40) return std::string(written);
  return std::string(written.substr(0, 24)) + "... (" + std::to_string(written.size()) + " characters)";
}

std::string ShortestText(double value) {
  std::array<char, 40> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// ---- The reader ---------------------------------------------------------------------------------------------

// Walks the document bytes for the SAX parser and leaves, after every step, how far it has read: the SAX
// callbacks carry no position, and a fault they find is reported at a place in the text.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    if (reached_ != nullptr) *reached_ = at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_ = nullptr;
  const char** reached_ = nullptr;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsTag(std::string_view key) { return key == "$date" || key == "$timestamp"; }

// The one-member objects {"$date": ...} and {"$timestamp": ...} stand for dates and timestamps.
bool TaggedValue(std::string_view key, const Value& value, Value& out, std::string& problem) {
  if (key == "$date") {
    corvane::DateValue date;
    if (!value.IsText() || !ParseIsoDate(value.Text(), date)) {
      problem = "invalid $date: expected a valid day as \"YYYY-MM-DD\", or \"\"";
      return false;
    }
    out = Value(date);
    return true;
  }
  corvane::TimestampValue stamp;
  if (!value.IsText() || !ParseIsoTimestamp(value.Text(), stamp)) {
    problem = "invalid $timestamp: expected \"YYYY-MM-DDTHH:MM:SS\" or \"YYYY-MM-DDTHH:MM:SS.mmm\", or \"\"";
    return false;
  }
  out = Value(stamp);
  return true;
}

// The decimal count of a number's source text: the digits after its ".", up to an exponent.
int DecimalsOf(std::string_view source) {
  const std::size_t dot = source.find('.');
  if (dot == std::string_view::npos) return 0;
  std::size_t end = dot + 1;
  while (end < source.size() && source[end] >= '0' && source[end] <= '9') ++end;
  return static_cast<int>(std::min<std::size_t>(end - dot - 1, std::size_t{INT_MAX}));
}

// nlohmann's message without its exception tag, its own position (which counts bytes rather than
// characters) and its echo of the bytes last read: "syntax error while parsing value - invalid literal".
std::string PlainMessage(const std::string& what) {
  std::string message = what;
  if (const std::size_t tag = message.find("] ");
      message.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) {
    message.erase(0, tag + 2);
  }
  if (message.rfind("parse error", 0) == 0) {
    if (const std::size_t colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
  }
  // What nlohmann last read may begin tokens before the fault and hold raw bytes; the column says where.
  if (const std::size_t lastRead = message.find("; last read: "); lastRead != std::string::npos) {
    message.erase(lastRead);
  }
  return message;
}

bool IsDelimiter(char c) {
  return IsBlank(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"';
}

// The opening quote of the string whose closing quote is at `closing`.
std::size_t OpeningQuote(std::string_view text, std::size_t closing) {
  for (std::size_t at = closing; at > 0;) {
    --at;
    if (text[at] != '"') continue;
    std::size_t backslashes = 0;
    while (at > backslashes && text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return 0;
}

// Where a fault that nlohmann found is shown: at the faulty byte inside a string, at the end of the input
// when it ended early, otherwise at the start of the token that could not be read or does not belong there.
std::size_t FaultOffset(std::string_view text, std::size_t lastRead, const std::string& message) {
  if (message.find("invalid string") != std::string::npos) return lastRead;
  if (lastRead >= text.size() || message.find("end of input;") != std::string::npos) return text.size();
  const char c = text[lastRead];
  if (c == '"') return OpeningQuote(text, lastRead);  // an unexpected string: the last byte read closes it
  const bool unreadToken =
      message.find("invalid literal") != std::string::npos || message.find("invalid number") != std::string::npos;
  if (IsDelimiter(c) && !unreadToken) return lastRead;  // an unexpected '{', ',' and the like
  std::size_t start = lastRead;
  while (start > 0 && !IsDelimiter(text[start - 1])) --start;
  return start;
}

// Builds the value of one document from the SAX events. The containers being read are kept on a stack of
// frames that outlives the document, so a parser reading many records reuses their room.
class ValueBuilder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  struct Fault {
    std::size_t offset = 0;
    std::string message;
  };

  void Start(std::string_view text) {
    text_ = text;
    reached_ = text.data();
    depth_ = 0;
    root_ = Value();
    fault_ = {};
  }
  // The fast route tells no position: the places of faults, which that route never reports (the document is
  // read again by nlohmann), are then only kept within the text.
  void StartWithoutPositions(std::string_view text) {
    Start(text);
    reached_ = text.data() + text.size();
  }
  const char** reached() { return &reached_; }
  Value TakeRoot() { return std::move(root_); }
  [[nodiscard]] const Fault& fault() const { return fault_; }

  bool null() override { return Add(Value()); }
  bool boolean(bool value) override { return Add(Value(value)); }
  bool number_integer(number_integer_t value) override {
    const bool exact = value >= -kExactIntegers && value <= kExactIntegers;
    if (!exact && !HeldAsWritten(double(value))) return false;
    return Add(Value::Number(double(value), 0));
  }
  // A number read by the fast route, already found held as written.
  bool number(double value, int decimals) { return Add(Value::Number(value, decimals)); }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > std::uint64_t{kExactIntegers} && !HeldAsWritten(double(value))) return false;
    return Add(Value::Number(double(value), 0));
  }
  bool number_float(number_float_t value, const string_t& source) override {
    if (!HeldAsWritten(value)) return false;
    return Add(Value::Number(value, DecimalsOf(source)));
  }
  // Texts and keys are kept at their exact size: the records of a run stay in memory until it ends.
  bool string(string_t& value) override {
    value.shrink_to_fit();
    return Add(Value(std::move(value)));
  }
  bool binary(binary_t&) override { return Fail(Consumed(), "binary values are not JSON"); }

  bool start_object(std::size_t) override {
    if (!Push()) return false;
    Frame& frame = frames_[depth_ - 1];
    frame.object = true;
    frame.members.clear();
    frame.dates = frame.timestamps = 0;
    return true;
  }
  bool key(string_t& name) override {
    Frame& frame = frames_[depth_ - 1];
    if (IsTag(name) && ++(name == "$date" ? frame.dates : frame.timestamps) > 1) {
      return Fail(OpeningQuote(), "duplicate key \"" + name + "\" in one object");
    }
    if (frame.members.empty()) frame.firstValueAt = ValueStart();
    name.shrink_to_fit();
    frame.key = std::move(name);
    return true;
  }
  bool end_object() override {
    Frame& frame = frames_[--depth_];
    std::vector<corvane::Hash::Entry>& members = frame.members;
    if (members.size() == 1 && IsTag(members.front().first)) {
      Value tagged;
      std::string problem;
      if (!TaggedValue(members.front().first, members.front().second, tagged, problem)) {
        return Fail(frame.firstValueAt, std::move(problem));
      }
      members.clear();
      return Add(std::move(tagged));
    }
    // Made at its exact size: a run holds many thousands of records, and a grown entry vector would keep up
    // to half its room unused.
    corvane::HashPtr hash = corvane::Hash::Make();
    hash->Reserve(members.size());
    for (auto& [name, value] : members) hash->Set(name, std::move(value));  // a repeated key keeps its first place
    members.clear();
    return Add(Value(hash));
  }
  bool start_array(std::size_t) override {
    if (!Push()) return false;
    Frame& frame = frames_[depth_ - 1];
    frame.object = false;
    frame.array = Value::NewArray();
    return true;
  }
  bool end_array() override {
    Value array = std::move(frames_[--depth_].array);
    array.ArrayRef()->shrink_to_fit();
    return Add(std::move(array));
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
    if (error.id == kNumberOverflow && !HeldAsWritten(HUGE_VAL)) return false;  // says why at the number's place
    // `position` counts the bytes read, the faulty one included.
    std::string message = PlainMessage(error.what());
    const std::size_t offset = FaultOffset(text_, position > 0 ? position - 1 : 0, message);
    return Fail(offset, std::move(message));
  }

 private:
  struct Frame {
    bool object = false;
    std::vector<corvane::Hash::Entry> members;
    std::string key;  // the member whose value comes next
    Value array;
    int dates = 0;  // "$date" keys seen in this object
    int timestamps = 0;
    std::size_t firstValueAt = 0;
  };

  // nlohmann's error for a number beyond the range of a double.
  static constexpr int kNumberOverflow = 406;
  // Every integer up to 2^53 is a double; beyond that, only some.
  static constexpr std::int64_t kExactIntegers = std::int64_t{1} << 53;

  [[nodiscard]] std::size_t Consumed() const { return static_cast<std::size_t>(reached_ - text_.data()); }

  static bool IsNumberChar(char c) {
    return IsDigitChar(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  }

  // The number the reader has just read: it ends at the last byte read, or just before it (the reader looks
  // one byte past a number to find its end).
  [[nodiscard]] std::string_view NumberJustRead() const {
    std::size_t end = std::min(Consumed(), text_.size());
    if (end > 0 && !IsNumberChar(text_[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && IsNumberChar(text_[start - 1])) --start;
    return text_.substr(start, end - start);
  }

  // Refuses, at its place, the number just read when `value` is not that number as written.
  bool HeldAsWritten(double value) {
    const std::string_view written = NumberJustRead();
    std::string problem;
    if (NumberHeldAsWritten(written, value, problem)) return true;
    return Fail(static_cast<std::size_t>(written.data() - text_.data()), std::move(problem));
  }

  // The opening quote of the string that the reader has just passed (its closing quote is the last byte read).
  [[nodiscard]] std::size_t OpeningQuote() const { return corvane_tool::OpeningQuote(text_, Consumed() - 1); }

  // Where the value after the key just read begins: past blanks, the ':' and blanks.
  [[nodiscard]] std::size_t ValueStart() const {
    std::size_t at = Consumed();
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    if (at < text_.size() && text_[at] == ':') ++at;
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    return at;
  }

  bool Push() {
    if (depth_ >= static_cast<std::size_t>(kMaxJsonDepth)) {
      return Fail(Consumed() - 1, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    if (frames_.size() <= depth_) frames_.emplace_back();
    ++depth_;
    return true;
  }

  bool Add(Value value) {
    if (depth_ == 0) {
      root_ = std::move(value);
      return true;
    }
    Frame& frame = frames_[depth_ - 1];
    if (frame.object) {
      frame.members.emplace_back(std::move(frame.key), std::move(value));
    } else {
      frame.array.ArrayRef()->push_back(std::move(value));
    }
    return true;
  }

  bool Fail(std::size_t offset, std::string message) {
    if (fault_.message.empty()) fault_ = {offset, std::move(message)};
    return false;
  }

  std::string_view text_;
  const char* reached_ = nullptr;
  std::vector<Frame> frames_;  // frames_[0 .. depth_) are open
  std::size_t depth_ = 0;
  Value root_;
  Fault fault_;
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

// Where the document's value begins: past a byte-order mark and blanks.
std::size_t FirstValueOffset(std::string_view text) {
  std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// nlohmann's reading of a document into the builder, which reports every fault with its place: false, with
// `failure` filled, when the document is refused.
bool ReadGeneral(ValueBuilder& builder, std::string_view text, JsonParseResult& failure) {
  builder.Start(text);
  const CountingIterator first(text.data(), builder.reached());
  const CountingIterator last(text.data() + text.size(), nullptr);
  if (!nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false)) {
    failure = Failure(text, builder.fault().offset, builder.fault().message);
    return false;
  }
  // The reader takes a NUL byte for the end of its input; JSON has no place for one, so anything from it on
  // would otherwise be dropped unread.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    failure = Failure(text, nul, "a NUL byte after the value: an input holds one JSON value");
    return false;
  }
  return true;
}

// ---- The fast route ----------------------------------------------------------------------------------------
//
// rapidjson's SAX reader, which reads a record line at half the cost of nlohmann's, reads the documents it can
// vouch for into the same builder: every value is made by the same code from the same texts, and each number
// is read by the same rules from its source text. It declines anything whose handling could differ from
// nlohmann's (any fault, a number beyond a double or not held as written, an escaped lone surrogate, a NUL
// byte, a document beyond 32-bit lengths); nlohmann then reads the document again and reports whatever it
// finds there.

// Strings and keys longer than this cannot be told by the fast reader, which counts their length in 32 bits.
constexpr std::size_t kMostFastBytes = std::size_t{1} << 31;

// A number read from its source text `written` (JSON's grammar, as the reader checked) by nlohmann's rules: an
// integer is read as an integer (so -0 is 0), any other number as the nearest double, and either must be held
// as written. False when it is not, or lies beyond a double: nlohmann then says why.
bool ReadNumberText(std::string_view written, double& value) {
  const char* const end = written.data() + written.size();
  if (std::from_chars(written.data(), end, value).ptr != end) return false;  // beyond a double
  const bool integer = written.find_first_of(".eE") == std::string_view::npos;
  if (integer && value == 0) value = 0;  // an integer has no sign of zero
  // Any integer of up to 15 digits is exact (below 2^53); a longer one is held when it shows as written, which
  // an integer up to 2^53 always does.
  if (integer && written.size() - (written[0] == '-' ? 1 : 0) <= std::size_t{DBL_DIG}) return true;
  std::string problem;
  return NumberHeldAsWritten(written, value, problem);
}

// Whether a decoded text holds a surrogate's UTF-8 form (ED A0..BF ..): rapidjson's reader encodes an
// escaped lone low surrogate ("\\udc00") that nlohmann refuses. Raw bytes cannot hold one: they are checked.
bool HoldsEncodedSurrogate(std::string_view text) {
  // A plain loop: the texts of records are short, and a call to memchr per text would cost more.
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) == 0xED && static_cast<unsigned char>(text[at + 1]) >= 0xA0) return true;
  }
  return false;
}

// rapidjson's events, handed to the builder. Numbers come as their source text (kParseNumbersAsStringsFlag),
// so the reader's own conversions are never called.
class FastEvents {
 public:
  using Ch = char;
  explicit FastEvents(ValueBuilder& builder) : builder_(builder) {}

  bool Null() { return builder_.null(); }
  bool Bool(bool value) { return builder_.boolean(value); }
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view written(text, length);
    double value = 0;
    return ReadNumberText(written, value) && builder_.number(value, DecimalsOf(written));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    std::string value(text, length);
    return !HoldsEncodedSurrogate(value) && builder_.string(value);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    std::string name(text, length);
    return !HoldsEncodedSurrogate(name) && builder_.key(name);
  }
  bool StartObject() { return builder_.start_object(0); }
  bool EndObject(rapidjson::SizeType) { return builder_.end_object(); }
  bool StartArray() { return builder_.start_array(0); }
  bool EndArray(rapidjson::SizeType) { return builder_.end_array(); }

 private:
  ValueBuilder& builder_;
};

// How far past the end of a document the reader, decoding in place, may read without looking for the end: the
// bytes of a UTF-8 sequence past its lead. The copy it reads ends in as many NUL bytes (the first one ends the
// document for the reader).
constexpr std::size_t kEndPadding = 4;

bool IsAscii(std::string_view text) {
  std::uint64_t bytes = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    bytes |= word;
  }
  for (; at < text.size(); ++at) bytes |= static_cast<unsigned char>(text[at]);
  return (bytes & 0x8080808080808080u) == 0;
}

// The fast reading of a document into the builder, from a copy of it in `room` that rapidjson decodes texts
// in (no copy of each text and number on the side): false when the route declines it.
bool ReadFast(ValueBuilder& builder, rapidjson::Reader& reader, std::string& room, std::string_view text) {
  if (text.size() >= kMostFastBytes) return false;
  builder.StartWithoutPositions(text);
  room.assign(text);
  room.append(kEndPadding, '\0');
  rapidjson::InsituStringStream stream(room.data());
  FastEvents events(builder);
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  // Only bytes past ASCII need checking as UTF-8 (escapes are decoded to valid UTF-8 but for lone surrogates,
  // which the events decline); the check goes byte by byte, so a document of ASCII alone is spared it.
  const bool parsed = IsAscii(text)
                          ? !reader.Parse<kFlags>(stream, events).IsError()
                          : !reader.Parse<kFlags | rapidjson::kParseValidateEncodingFlag>(stream, events).IsError();
  // The reader takes a NUL byte after the value for the end of its input: stopping short of the end declines.
  return parsed && stream.Tell() == text.size();
}

// A document read whole by either route: fast when it can, else nlohmann's.
struct DocumentReader {
  ValueBuilder builder;
  rapidjson::Reader fast;
  std::string room;  // the fast route's copy of the document
};

JsonParseResult ParseWith(DocumentReader& reader, std::string_view text, bool objectOnly) {
  JsonParseResult result;
  if (!ReadFast(reader.builder, reader.fast, reader.room, text) && !ReadGeneral(reader.builder, text, result)) {
    return result;
  }
  result.value = reader.builder.TakeRoot();
  if (objectOnly && !result.value.IsHash()) {
    return Failure(text, FirstValueOffset(text), "expected a JSON object of names and values at top level");
  }
  result.ok = true;
  return result;
}

}  // namespace

bool NumberHeldAsWritten(std::string_view written, double value, std::string& problem, std::string_view shown) {
  // Any 15 significant digits survive a double and come back as written (DBL_DIG); more may not.
  constexpr std::size_t kDigitsAlwaysKept = DBL_DIG;
  const SignificantDigits digits = DigitsOf(written);
  const bool held = digits.count == 0 ||  // a zero, however written
                    (std::isnormal(value) && digits.count <= kDigitsAlwaysKept) ||
                    (std::isfinite(value) && value != 0 && ShowsAsWritten(value, digits));
  if (held && digits.fraction.size() <= kMaxInputDecimals) return true;
  const std::string number = "the number " + Shown(shown.empty() ? written : shown);
  if (held) {
    problem = number + " has " + std::to_string(digits.fraction.size()) +
              " decimals, more than a number may carry (at most " + std::to_string(kMaxInputDecimals) + ")";
    return false;
  }
  if (!std::isfinite(value) || digits.exponent > DBL_MAX_10_EXP) {
    problem = number + " is too large for a number (the largest is about 1.8e308)";
  } else if (!std::isnormal(value)) {
    problem = number +
              " is too close to 0 to be held as written (numbers keep their digits down to about "
              "2.2e-308): it would be read as " +
              ShortestText(value);
  } else {
    problem = number + " has " + std::to_string(digits.count) +
              " significant digits, more than a number keeps (15, some numbers 16 or 17), so it cannot be read as "
              "written: it would be read as " +
              ShortestText(value);
  }
  return false;
}

JsonParseResult ParseJsonValue(std::string_view text) {
  DocumentReader reader;
  return ParseWith(reader, text, false);
}

JsonParseResult ParseJsonObject(std::string_view text) {
  DocumentReader reader;
  return ParseWith(reader, text, true);
}

struct JsonObjectParser::Impl {
  DocumentReader reader;
};

JsonObjectParser::JsonObjectParser() : impl_(std::make_unique<Impl>()) {}
JsonObjectParser::~JsonObjectParser() = default;

JsonParseResult JsonObjectParser::Parse(std::string_view text) { return ParseWith(impl_->reader, text, true); }

namespace json_routes {

JsonParseResult ReadGeneral(std::string_view text) {
  ValueBuilder builder;
  JsonParseResult result;
  if (!corvane_tool::ReadGeneral(builder, text, result)) return result;
  result.value = builder.TakeRoot();
  result.ok = true;
  return result;
}

std::optional<Value> ReadFast(std::string_view text) {
  DocumentReader reader;
  if (!corvane_tool::ReadFast(reader.builder, reader.fast, reader.room, text)) return std::nullopt;
  return reader.builder.TakeRoot();
}

bool Identical(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case corvane::Kind::Nil: return true;
    case corvane::Kind::Logical: return a.Logical() == b.Logical();
    case corvane::Kind::Number:
      return std::bit_cast<std::uint64_t>(a.Number()) == std::bit_cast<std::uint64_t>(b.Number()) &&
             a.Decimals() == b.Decimals();
    case corvane::Kind::Text: return a.Text() == b.Text();
    case corvane::Kind::Date: return a.Date() == b.Date();
    case corvane::Kind::Timestamp: return a.Timestamp() == b.Timestamp();
    case corvane::Kind::Array:
      return std::equal(a.ArrayRef()->begin(), a.ArrayRef()->end(), b.ArrayRef()->begin(), b.ArrayRef()->end(),
                        Identical);
    case corvane::Kind::Hash:
      return std::equal(
          a.HashRef()->begin(), a.HashRef()->end(), b.HashRef()->begin(), b.HashRef()->end(),
          [](const auto& x, const auto& y) { return x.first == y.first && Identical(x.second, y.second); });
    default: return false;  // JSON makes no other kind
  }
}

}  // namespace json_routes

namespace {

// Reads `stream` to its end, refusing it once it holds more than kMaxInputFileBytes (an endless stream such
// as /dev/zero is never read further).
bool ReadCapped(std::istream& stream, FileReadResult& result) {
  std::vector<char> chunk(64 * 1024);
  while (stream) {
    stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (result.bytes.size() + got > kMaxInputFileBytes) {
      result.message = InputFileTooLarge();
      return false;
    }
    result.bytes.append(chunk.data(), got);
  }
  if (stream.bad()) {
    result.message = "read error";
    return false;
  }
  return true;
}

}  // namespace

std::string InputFileTooLarge() {
  return "it holds more than " + std::to_string(kMaxInputFileBytes >> 20) + " MiB, the most an input file may hold";
}

FileReadResult ReadInputFile(const std::string& path, std::istream& standardInput) {
  FileReadResult result;
  if (path == "-") {
    result.ok = ReadCapped(standardInput, result);
    return result;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    result.message = "is a directory";
    return result;
  }
  // A regular file too large is refused by its size, before any byte is read.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > kMaxInputFileBytes && !ec) {
    result.message = InputFileTooLarge();
    return result;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.message = std::strerror(errno);
    return result;
  }
  result.ok = ReadCapped(file, result);
  return result;
}

JsonFileResult LoadJsonObjectFile(std::string_view role, const std::string& path, std::istream& standardInput) {
  JsonFileResult result;
  const std::string name = std::string(role) + (path == "-" ? std::string(" (standard input)") : " '" + path + "'");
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
