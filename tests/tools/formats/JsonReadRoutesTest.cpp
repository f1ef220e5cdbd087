#include "formats/JsonReadRoutes.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/JsonInput.h"

namespace corvane_tool {
namespace {

// Reads `text` by both routes and by the reader itself: whatever the fast route accepts, nlohmann's route reads
// as the very same value, and the reader answers exactly what nlohmann's route answers (value, message, place).
// Returns whether the fast route accepted the document.
bool ExpectSameAnswer(const std::string& text) {
  SCOPED_TRACE(testing::Message() << "document: " << text);
  const JsonParseResult general = json_routes::ReadGeneral(text);
  const std::optional<corvane::Value> fast = json_routes::ReadFast(text);
  if (fast) {
    EXPECT_TRUE(general.ok) << general.message;
    EXPECT_TRUE(json_routes::Identical(*fast, general.value));
  }
  const JsonParseResult answered = ParseJsonValue(text);
  EXPECT_EQ(answered.ok, general.ok);
  EXPECT_EQ(answered.message, general.message);
  EXPECT_EQ(answered.line, general.line);
  EXPECT_EQ(answered.column, general.column);
  EXPECT_TRUE(json_routes::Identical(answered.value, general.value));
  return fast.has_value();
}

TEST(JsonReadRoutes, TrickyDocumentsReadTheSameByBothRoutes) {
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const std::string tooDeep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  struct Case {
    std::string json;
    bool fast;  // whether the fast route reads it (else it declines and nlohmann's route answers)
  };
  const std::vector<Case> cases = {
      // Numbers of every shape: the value, its sign of zero and its decimal count come from the source text.
      {R"({"QTY": 1, "PRICE": 0.0, "VAT": 21, "CUST": "C000", "NAME": "ARTICULO 0"})", true},
      {"[1e5, -0, 0.10, 1E+2, -0.0, 0, 2E-2, 1.25E+1, 1000.00, 0e-999999, -0e-5]", true},
      {"[0e999999]", false},  // rapidjson refuses an exponent beyond a double's, whatever the digits
      {"[9007199254740992, -9007199254740992, 9007199254740993]", false},  // the last is not held as written
      {"[1152921504606846976, 10000000000000000000, 123456789012345683968]", true},
      {"[18446744073709551615]", false},
      {"[18446744073709551616, -9223372036854775808]", true},  // 2^64 read as a double, -2^63 as an integer
      {"[0.30000000000000004, 1.7976931348623157e308, 2.2250738585072014e-308]", true},
      {"[4.9406564584124654e-324]", true},
      {"[1e400]", false},
      {"[1e-400]", false},
      {"[1.8e308]", false},
      {"[0.300000000000000041]", false},
      {"[1." + std::string(340, '0') + "]", true},
      {"[1." + std::string(341, '0') + "]", false},
      {"[1" + std::string(400, '0') + "]", false},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[1e]", false},
      {"[-]", false},
      {"[NaN, Infinity]", false},
      // Texts, escapes and UTF-8.
      {R"(["a\"b\\c\/\b\f\n\r\t\u00e9\ud83d\ude00", "\u0000", "\uFFFF"])", true},
      {"[\"\xC3\xB1 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \x7F\"]", true},
      {R"(["\udc00"])", false},  // a lone low surrogate
      {R"(["\ud800"])", false},
      {R"(["\ud800\u0041"])", false},
      {R"(["\q"])", false},
      {R"(["\u12G4"])", false},
      {"[\"\xC3\"]", false},
      {"[\"\xC0\xAF\"]", false},
      {"[\"\xED\xA0\x80\"]", false},
      {"[\"\xF4\x90\x80\x80\"]", false},
      {"[\"\xF5\x80\x80\x80\"]", false},
      {"[\"\xE0\x80\xAF\"]", false},
      {"[\"x\ty\"]", false},
      {"[\"0123456789abcdef0123456789abcdef\x1B"
       "zz\"]",
       false},  // every control character, however far
      {"[\"0123456789abcdef0123456789abcdef\x1F"
       "\xC3\xB1\"]",
       false},
      {"{\"\xC3\xA9\xC3\xA9\": x}", false},
      // Objects: key order, repeated keys, tags.
      {R"({"b": 1, "a": 2, "c": {"z": 1, "y": 2}})", true},
      {R"({"a": 1, "b": 2, "a": 3})", true},
      {R"({"$date": "2026-06-29"})", true},
      {R"({"$date": ""})", true},
      {R"({"$timestamp": "2026-06-29T14:30:00.250"})", true},
      {R"({"$timestamp": "2026-06-29T23:59:59"})", true},
      {R"({"$date": "2026-06-29", "x": 1})", true},
      {R"({"x": 1, "$date": "2026-06-29"})", true},
      {R"({"\u0024date": "2026-06-29"})", true},  // an escaped tag is the tag
      {R"({"$date": "2026-02-30"})", false},
      {R"({"$date": 20260629})", false},
      {R"({"$timestamp": "2026-06-29T24:00:00"})", false},
      {R"({"$date": "2024-01-01", "$date": "2024-01-02"})", false},
      {R"({"d": {"$timestamp": "", "x": 1, "$timestamp": ""}})", false},
      // The document as a whole: blanks, byte-order mark, trailing bytes, NUL bytes, depth.
      {" \t\r\n{\"a\": [true, false, null]} \n", true},
      {"\xEF\xBB\xBF{\"a\": 1}", false},
      {"", false},
      {"   ", false},
      {"{} {}", false},
      {"{}x", false},
      {std::string("{\"A\": 1}\0", 9), false},
      {std::string("{\"A\": 1} \0 ", 11), false},
      {std::string("[\"a\0b\"]", 7), false},
      {"[1, 2", false},
      {"{\"a\": 1,}", false},
      {"[1,]", false},
      {"// c\n{}", false},
      {"\"text\"", true},
      {"null", true},
      {"tru", false},
      {deepest, true},
      {tooDeep, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpectSameAnswer(c.json), c.fast) << c.json;
  }
}

// Documents made at random from the pieces where the routes could part: numbers of every shape, escapes and
// raw UTF-8 (valid and not), tags, repeated keys and nesting; then some spoiled by a cut, a stray byte or
// trailing bytes.
class DocumentMaker {
 public:
  explicit DocumentMaker(std::uint64_t seed) : random_(seed) {}

  std::string Document() {
    std::string out;
    Value(out, 0);
    return out;
  }

  std::string Spoiled(std::string document) {
    static const std::string kStray[] = {
        std::string(1, '\0'), "\xC3", "\xFF", ",", "}", "]", "\"", "\\", " x", "0", "\n"};
    const std::size_t at = Pick(document.size() + 1);
    const std::string& stray = kStray[Pick(std::size(kStray))];
    switch (Pick(3)) {
      case 0: return document.substr(0, at);
      case 1: return document.insert(at, stray);
      default: return document + stray;
    }
  }

 private:
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  void Value(std::string& out, int depth) {
    const std::size_t kind = depth >= 6 ? Pick(5) : Pick(8);
    switch (kind) {
      case 0: out += Pick(2) ? "true" : (Pick(2) ? "false" : "null"); return;
      case 1:
      case 2: out += Number(); return;
      case 3:
      case 4: out += Text(); return;
      case 5: Array(out, depth); return;
      default: Object(out, depth); return;
    }
  }

  void Array(std::string& out, int depth) {
    out += '[';
    for (std::size_t i = 0, n = Pick(5); i < n; ++i) {
      if (i > 0) out += Pick(2) ? ", " : ",";
      Value(out, depth + 1);
    }
    out += ']';
  }

  void Object(std::string& out, int depth) {
    static const char* const kKeys[] = {"\"a\"",           "\"b\"", "\"A\"",    "\"$date\"",   "\"$timestamp\"",
                                        "\"\\u0024date\"", "\"\"",  "\"k\\n\"", "\"\xC3\xA9\""};
    static const char* const kTagged[] = {
        "\"2026-06-29\"", "\"\"", "\"2026-02-30\"", "\"2026-06-29T14:30:00.250\"", "\"2026-06-29T10:00:00\"", "1"};
    out += Pick(2) ? "{" : "{ ";
    for (std::size_t i = 0, n = Pick(4); i < n; ++i) {
      if (i > 0) out += Pick(2) ? ", " : ",";
      const char* key = kKeys[Pick(std::size(kKeys))];
      out += key;
      out += Pick(2) ? ": " : ":";
      if (key[1] == '$' && Pick(3) > 0) {
        out += kTagged[Pick(std::size(kTagged))];
      } else {
        Value(out, depth + 1);
      }
    }
    out += '}';
  }

  std::string Digits(std::size_t count, bool leadingNonzero) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
      digits += static_cast<char>('0' + (i == 0 && leadingNonzero ? 1 + Pick(9) : Pick(10)));
    return digits;
  }

  std::string Number() {
    static const std::size_t kLengths[] = {1, 1, 2, 3, 5, 15, 16, 17, 18, 19, 20, 21, 40, 310};
    std::string number = Pick(3) == 0 ? "-" : "";
    const std::size_t integer = kLengths[Pick(std::size(kLengths))];
    number += Pick(4) == 0 ? "0" : Digits(integer, true);
    if (Pick(2)) number += "." + Digits(1 + Pick(Pick(8) == 0 ? 350 : 20), false);
    if (Pick(4) == 0) {
      number += Pick(2) ? "e" : "E";
      number += Pick(3) == 0 ? "+" : (Pick(2) ? "-" : "");
      number += std::to_string(Pick(Pick(4) == 0 ? 500 : 30));
    }
    return number;
  }

  std::string Text() {
    static const char* const kPieces[] = {
        "a", "Z", " ", "0", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u00e9", "\\u0000",
        "\\ud83d\\ude00", "\\uFFFF", "\xC3\xB1", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F",
        // Rare: what nlohmann refuses or the fast route declines.
        "\\udc00", "\\ud800", "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\x01", "\\x"};
    constexpr std::size_t kValidPieces = 20;
    std::string text = "\"";
    for (std::size_t i = 0, n = Pick(8); i < n; ++i) {
      text += kPieces[Pick(20) == 0 ? Pick(std::size(kPieces)) : Pick(kValidPieces)];
    }
    return text + "\"";
  }

  std::mt19937_64 random_;
};

TEST(JsonReadRoutes, GeneratedDocumentsReadTheSameByBothRoutes) {
  DocumentMaker maker(20261218);
  int documents = 0;
  int readFast = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string document = maker.Document();
    ++documents;
    if (ExpectSameAnswer(document)) ++readFast;
    ExpectSameAnswer(maker.Spoiled(document));
    if (HasFailure()) return;
  }
  // The fast route must read most well-formed documents, or this comparison would prove little.
  RecordProperty("readFast", readFast);
  EXPECT_GT(readFast, documents / 2);
}

// A parser of record lines reads each line as anew, whichever route read the line before.
TEST(JsonReadRoutes, RecordParserAnswersAsEachRouteAlone) {
  DocumentMaker maker(7);
  JsonObjectParser records;
  for (int i = 0; i < 3000; ++i) {
    const std::string document = i % 3 == 0 ? maker.Spoiled(maker.Document()) : "{\"k\": " + maker.Document() + "}";
    SCOPED_TRACE(document);
    const JsonParseResult alone = ParseJsonObject(document);
    const JsonParseResult reused = records.Parse(document);
    EXPECT_EQ(reused.ok, alone.ok);
    EXPECT_EQ(reused.message, alone.message);
    EXPECT_EQ(reused.column, alone.column);
    EXPECT_TRUE(json_routes::Identical(reused.value, alone.value));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace corvane_tool
