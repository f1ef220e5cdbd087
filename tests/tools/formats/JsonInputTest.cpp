#include "formats/JsonInput.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/JsonOutput.h"
#include "value/Calendar.h"

namespace corvane_tool {
namespace {

using corvane::Kind;
using corvane::Value;

Value Parse(const std::string& text) {
  JsonParseResult r = ParseJsonValue(text);
  EXPECT_TRUE(r.ok) << text << ": " << r.message << " at " << r.line << ":" << r.column;
  return r.value;
}

// Each JSON text, mapped and written back as kind, natural JSON and decimal count, which together show the
// whole mapped value.
TEST(JsonInput, MapsEveryJsonFormOntoValues) {
  struct Case {
    const char* json;
    Kind kind;
    const char* written;
    int decimals;  // numbers only
  };
  const Case cases[] = {
      {"null", Kind::Nil, "null", 0},
      {"true", Kind::Logical, "true", 0},
      {"false", Kind::Logical, "false", 0},
      {"12", Kind::Number, "12", 0},
      {"-3", Kind::Number, "-3", 0},
      {"0", Kind::Number, "0", 0},
      {"1234.56", Kind::Number, "1234.56", 2},
      {"1000.00", Kind::Number, "1000", 2},
      {"12.5", Kind::Number, "12.5", 1},
      {"0.10", Kind::Number, "0.1", 2},
      {"-0.5", Kind::Number, "-0.5", 1},
      {"1.5e3", Kind::Number, "1500", 1},
      {"2e2", Kind::Number, "200", 0},
      {"2E-2", Kind::Number, "0.02", 0},
      {"1.25E+1", Kind::Number, "12.5", 2},
      // Numbers held as written, at the edges of what a number keeps.
      {"9007199254740992", Kind::Number, "9007199254740992", 0},
      {"10000000000000000000", Kind::Number, "10000000000000000000", 0},
      {"1234567890123456", Kind::Number, "1234567890123456", 0},
      {"1152921504606846976", Kind::Number, "1152921504606846976", 0},  // 2^60, exactly
      {"123456789012345683968", Kind::Number, "123456789012345683968", 0},
      {"0.30000000000000004", Kind::Number, "0.30000000000000004", 17},
      {"-0.0", Kind::Number, "0", 1},
      {"0e999999", Kind::Number, "0", 0},
      {"\"text\"", Kind::Text, "\"text\"", 0},
      {R"("a\"b\\c\/\n\t\u00e9\ud83d\ude00")", Kind::Text, "\"a\\\"b\\\\c/\\n\\t\xC3\xA9\xF0\x9F\x98\x80\"", 0},
      {"\"\xC3\xB1\"", Kind::Text, "\"\xC3\xB1\"", 0},
      {"[]", Kind::Array, "[]", 0},
      {"[1, \"a\", [true, null]]", Kind::Array, "[1,\"a\",[true,null]]", 0},
      {"{}", Kind::Hash, "{}", 0},
      {R"({"b": 1, "a": 2, "c": {"z": 1, "y": 2}})", Kind::Hash, R"({"b":1,"a":2,"c":{"z":1,"y":2}})", 0},
      {R"({"a": 1, "b": 2, "a": 3})", Kind::Hash, R"({"a":3,"b":2})", 0},
      {R"({"$date": "2026-06-29"})", Kind::Date, "\"2026-06-29\"", 0},
      {R"({"$date": "2024-02-29"})", Kind::Date, "\"2024-02-29\"", 0},
      {R"({"$date": ""})", Kind::Date, "\"\"", 0},
      {R"({"$timestamp": "2026-06-29T14:30:00.250"})", Kind::Timestamp, "\"2026-06-29T14:30:00.250\"", 0},
      {R"({"$timestamp": "2026-06-29T23:59:59"})", Kind::Timestamp, "\"2026-06-29T23:59:59.000\"", 0},
      {R"({"$timestamp": ""})", Kind::Timestamp, "\"\"", 0},
      // The tags count only as the single key of an object.
      {R"({"$date": "2026-06-29", "x": 1})", Kind::Hash, R"({"$date":"2026-06-29","x":1})", 0},
      {R"({"$other": "2026-06-29"})", Kind::Hash, R"({"$other":"2026-06-29"})", 0},
      {R"([{"$date": "2026-01-02"}, {"k": {"$timestamp": "2026-01-02T03:04:05.006"}}])", Kind::Array,
       R"(["2026-01-02",{"k":"2026-01-02T03:04:05.006"}])", 0},
      {"\xEF\xBB\xBF {\"a\": 1} \n", Kind::Hash, R"({"a":1})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Value v = Parse(c.json);
    EXPECT_EQ(v.kind(), c.kind);
    EXPECT_EQ(ValueToJson(v), c.written);
    if (v.IsNumber()) {
      EXPECT_EQ(v.Decimals(), c.decimals);
    }
  }
}

TEST(JsonInput, DecimalsShowInTheTextForm) {
  const Value vars = ParseJsonObject(R"({"TOTAL": 1234.56, "ROUND": 1000.00, "N": 20})").value;
  const corvane::Hash& hash = *vars.HashRef();
  EXPECT_EQ(corvane::ValorAString(*hash.Find("TOTAL")), "1234.56");
  EXPECT_EQ(corvane::DisplayText(*hash.Find("ROUND")), "      1000.00");
  EXPECT_EQ(corvane::DisplayText(*hash.Find("N")), "        20");
}

TEST(JsonInput, DatesAndTimestampsHoldTheirDayAndTime) {
  const Value date = Parse(R"({"$date": "2026-06-29"})");
  EXPECT_EQ(date.Date().julianDay, corvane::JulianDayFromCivil(2026, 6, 29));
  EXPECT_EQ(corvane::ValorAString(date), "06/29/26");
  const Value stamp = Parse(R"({"$timestamp": "2026-06-29T14:30:00.250"})");
  EXPECT_EQ(stamp.Timestamp().julianDay, corvane::JulianDayFromCivil(2026, 6, 29));
  EXPECT_EQ(stamp.Timestamp().millisecond, (14 * 3600 + 30 * 60) * 1000 + 250);
  EXPECT_TRUE(Parse(R"({"$date": ""})").Date().Empty());
}

TEST(JsonInput, ReportsFaultsWithLineAndColumn) {
  struct Case {
    const char* json;
    std::size_t line;
    std::size_t column;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"", 1, 1, "unexpected end of input"},
      {"{\"a\": 1,}", 1, 9, "unexpected '}'; expected string literal"},
      {"{\"a\": 1\n  \"b\": 2}", 2, 3, "unexpected string literal; expected '}'"},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      {"[1, 2", 1, 6, "unexpected end of input"},
      {"[1 2]", 1, 4, "expected ']'"},
      {"{\"a\": tru}", 1, 7, "invalid literal"},
      {"{\"a\": 01}", 1, 7, "unexpected number literal"},
      {"{\"a\": 1.}", 1, 7, "expected digit after '.'"},
      {"{\"a\": .5}", 1, 7, "invalid literal"},
      {"{\"a\": +1}", 1, 7, "invalid literal"},
      {"{\"a\": 1e}", 1, 7, "exponent"},
      {"{\"a\": 1e400}", 1, 7, "the number 1e400 is too large for a number"},
      {"{\"a\": \"x\ty\"}", 1, 9, "control character"},
      {"{\"a\": \"\\q\"}", 1, 9, "forbidden character after backslash"},
      {"{\"a\": \"\\u12G4\"}", 1, 12, "4 hex digits"},
      {"{\"a\": \"\\ud800\"}", 1, 14, "surrogate"},
      {"{\"a\": \"\\udc00\"}", 1, 13, "surrogate"},
      {"{\"a\": \"\xC3\"}", 1, 9, "ill-formed UTF-8"},
      {"{\"a\": \"\xC0\xAF\"}", 1, 8, "ill-formed UTF-8"},
      {"{\"a\": \"abc", 1, 11, "missing closing quote"},
      {"{\"\xC3\xA9\xC3\xA9\": x}", 1, 8, "invalid literal"},  // columns count characters
      {"{} {}", 1, 4, "expected end of input"},
      {"{\"d\": {\"$date\": \"2026-02-30\"}}", 1, 17, "invalid $date"},
      {"{\"d\": {\"$date\": \"2026-6-29\"}}", 1, 17, "invalid $date"},
      {"{\"d\": {\"$date\": \"0000-01-01\"}}", 1, 17, "invalid $date"},
      {"{\"d\": {\"$date\": 20260629}}", 1, 17, "invalid $date"},
      {"{\"d\":\n {\"$timestamp\": \"2026-06-29T24:00:00\"}}", 2, 17, "invalid $timestamp"},
      {"{\"d\": {\"$timestamp\": \"2026-06-29T10:00:00.5\"}}", 1, 22, "invalid $timestamp"},
      {"{\"d\": {\"$timestamp\": \"2026-06-29 10:00:00\"}}", 1, 22, "invalid $timestamp"},
      // A repeated tag would leave the date it stands for to whichever came last.
      {"{\"$date\": \"2024-01-01\", \"$date\": \"garbage\"}", 1, 25, "duplicate key \"$date\""},
      {"{\"d\": {\"$timestamp\": \"\", \"x\": 1, \"$timestamp\": \"\"}}", 1, 34, "duplicate key \"$timestamp\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonParseResult r = ParseJsonValue(c.json);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_TRUE(r.value.IsNil());
  }
}

// A number that a number cannot hold as written is refused where it stands, whatever holds it, never read as
// infinity, 0 or a nearby number.
TEST(JsonInput, RefusesNumbersNotHeldAsWritten) {
  const std::string digits400 = "1" + std::string(399, '0');
  const std::string digits300 = std::string(300, '7');
  struct Case {
    std::string json;
    std::size_t line;
    std::size_t column;
    std::string message;
  };
  const Case cases[] = {
      {"1e400", 1, 1, "the number 1e400 is too large for a number"},
      {"[1, -1.5E+400]", 1, 5, "the number -1.5E+400 is too large"},
      {"{\"a\": " + digits400 + "}", 1, 7, "the number 100000000000000000000000... (400 characters) is too large"},
      {"{\"a\": 1e-400}", 1, 7, "the number 1e-400 is too close to 0 to be held as written"},
      {"{\"a\":\n  [0.5, " + digits300 + "]}", 2, 9, "has 300 significant digits"},
      {"{\"a\": 9007199254740993}", 1, 7,
       "the number 9007199254740993 has 16 significant digits, more than a number keeps (15, some numbers 16 or 17), "
       "so it cannot be read as written: it would be read as 9007199254740992"},
      {"{\"a\": {\"b\": -9007199254740993}}", 1, 13, "would be read as -9007199254740992"},
      {"{\"a\": 18446744073709551615}", 1, 7, "has 20 significant digits"},
      {"{\"a\": 0.300000000000000041}", 1, 7, "has 18 significant digits"},
      {"{\"a\": 123456789012345678e-5}", 1, 7, "has 18 significant digits"},
      // The decimal count is bounded however the digits are written: no input hands a number an absurd count.
      {"{\"a\": 1." + std::string(341, '0') + "}", 1, 7,
       "has 341 decimals, more than a number may carry (at most 340)"},
      {"{\"a\": -0." + std::string(5000, '0') + "e7}", 1, 7, "has 5000 decimals"},
  };
  JsonObjectParser records;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    for (const JsonParseResult& r : {ParseJsonValue(c.json), records.Parse("{\"k\": " + c.json + "}")}) {
      ASSERT_FALSE(r.ok);
      EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    const JsonParseResult r = ParseJsonValue(c.json);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
  }
}

// Whatever number the tool writes as JSON (its --json results, the workbench's replies) it reads back as the
// same number: the check of digits never refuses the tool's own writing.
TEST(JsonInput, NumbersTheToolWritesReadBackTheSame) {
  std::vector<double> numbers = {0.1 + 0.2,
                                 1.0 / 3,
                                 -2.0 / 3 * 1e-200,
                                 1152921504606846976.0,
                                 123456789012345683968.0,
                                 9.999999999999999e20,
                                 1e21,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 DBL_MIN,
                                 DBL_TRUE_MIN,
                                 1e-7,
                                 1e-8};
  std::mt19937_64 bits(20260629);
  while (numbers.size() < 2000) {
    const double number = std::bit_cast<double>(bits());
    if (std::isfinite(number)) numbers.push_back(number);
  }
  for (const double number : numbers) {
    const std::string written = ValueToJson(Value::Number(number, 0));
    SCOPED_TRACE(written);
    const JsonParseResult r = ParseJsonValue(written);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.value.Number(), number);
  }
}

TEST(JsonInput, BoundsNestingDepth) {
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(ParseJsonValue(deepest).ok);

  const std::string tooDeep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  const JsonParseResult r = ParseJsonValue(tooDeep);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.column, std::size_t{kMaxJsonDepth} + 1);
  EXPECT_NE(r.message.find("nesting"), std::string::npos);

  // Far beyond the bound, and unterminated, still answers an error rather than exhausting the stack.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(ParseJsonValue(objects).ok);
}

TEST(JsonInput, HugeDocumentsParse) {
  std::string json = "{";
  for (int i = 0; i < 50000; ++i) json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i) + ".5";
  json += "}";
  const JsonParseResult r = ParseJsonObject(json);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.value.HashRef()->size(), 50000u);
  EXPECT_EQ(r.value.HashRef()->entries().back().first, "k49999");
}

// The records of a run are parsed one after another by one parser that keeps its working memory: each
// document must read exactly as on its own, whatever came before it, and held texts keep no spare room.
TEST(JsonInput, ReusedObjectParserReadsEachDocumentAsNew) {
  const std::string longText(40, 'z');
  const char* const documents[] = {
      R"({"a": {"b": {"c": 1}, "d": [1, {"e": 2}]}, "f": 3})",
      R"({"a": 1, "b": 2, "a": 3})",  // a repeated key keeps its first place and its last value
      R"({"x": })",
      "\xEF\xBB\xBF{\"k\": \"caf\u00e9 \\u00e9 \\n escaped text longer than fifteen\"}",
      R"({"$date": "2026-06-29"})",
      R"({})",
  };
  JsonObjectParser parser;
  for (int round = 0; round < 2; ++round) {
    for (const char* document : documents) {
      SCOPED_TRACE(document);
      const JsonParseResult reused = parser.Parse(document);
      const JsonParseResult alone = ParseJsonObject(document);
      EXPECT_EQ(reused.ok, alone.ok);
      EXPECT_EQ(reused.message, alone.message);
      EXPECT_EQ(reused.column, alone.column);
      EXPECT_EQ(ValueToJson(reused.value), ValueToJson(alone.value));
    }
  }
  const JsonParseResult texts = parser.Parse(R"({"plain": ")" + longText + R"(", "escaped": "\t)" + longText + "\"}");
  ASSERT_TRUE(texts.ok);
  for (const auto& [key, value] : *texts.value.HashRef()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(value.Text().capacity(), value.Text().size());
  }
}

TEST(JsonInput, ConfigurationFilesMustHoldAnObject) {
  for (const char* json : {"[1]", "  \"a\"", "null", R"({"$date": "2026-06-29"})"}) {
    SCOPED_TRACE(json);
    const JsonParseResult r = ParseJsonObject(json);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("JSON object"), std::string::npos);
  }
  EXPECT_EQ(ParseJsonObject("\n  [1]").column, 3u);
  EXPECT_TRUE(ParseJsonObject(R"({"a": 1})").ok);
}

// Anything after the value is refused at its place, a NUL byte too (the reader would stop at it and drop
// the rest unread): configuration files, record lines and templates are read alike.
TEST(JsonInput, HoldsExactlyOneValue) {
  struct Case {
    std::string json;
    std::size_t column;
  };
  const Case cases[] = {
      {std::string("{\"A\": 1}\0{\"B\":2}", 17), 9},
      {std::string("{\"A\": 1} \0", 10), 10},
      {"{\"A\": 1} {\"B\": 2}", 10},
      {"{\"A\": 1}x", 9},
  };
  JsonObjectParser records;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    for (const JsonParseResult& r : {ParseJsonObject(c.json), ParseJsonValue(c.json), records.Parse(c.json)}) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.line, 1u);
      EXPECT_EQ(r.column, c.column);
    }
  }
  std::istringstream twoValues(std::string("{\"A\": 1}\n\0{\"B\": 2}", 18));
  EXPECT_EQ(LoadJsonObjectFile("template file", "-", twoValues).message,
            "template file (standard input): line 2, column 1: a NUL byte after the value: an input holds one JSON "
            "value");
}

// A file is refused unread when its size is over the cap, and a stream (a pipe, /dev/zero) once it passes it.
TEST(JsonInput, InputFilesAreCapped) {
  const std::string path = ::testing::TempDir() + "corvane_json_input_large.json";
  std::ofstream{path};
  std::filesystem::resize_file(path, kMaxInputFileBytes + 1);  // sparse: no byte of it is written
  std::istringstream noInput;
  const std::string tooLarge = "holds more than 64 MiB, the most an input file may hold";
  EXPECT_NE(LoadJsonObjectFile("variables file", path, noInput).message.find(tooLarge), std::string::npos);
  std::filesystem::remove(path);

  const FileReadResult endless = ReadInputFile("/dev/zero", noInput);
  EXPECT_FALSE(endless.ok);
  EXPECT_NE(endless.message.find(tooLarge), std::string::npos);
  std::istringstream justOver(std::string(kMaxInputFileBytes + 1, ' '));
  EXPECT_NE(ReadInputFile("-", justOver).message.find(tooLarge), std::string::npos);
  std::istringstream atTheCap(std::string(kMaxInputFileBytes, ' '));
  EXPECT_TRUE(ReadInputFile("-", atTheCap).ok);
}

TEST(JsonInput, LoadsFilesAndStandardInputNamingTheFileInErrors) {
  std::istringstream noInput;
  const JsonFileResult missing = LoadJsonObjectFile("variables file", "/nonexistent/vars.json", noInput);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "cannot read variables file '/nonexistent/vars.json': No such file or directory");

  const JsonFileResult directory = LoadJsonObjectFile("state file", "/", noInput);
  EXPECT_FALSE(directory.ok);
  EXPECT_EQ(directory.message, "cannot read state file '/': is a directory");

  std::istringstream stdinText("{\n  \"a\": 1,\n  \"b\" 2\n}");
  const JsonFileResult bad = LoadJsonObjectFile("options file", "-", stdinText);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.message,
            "options file (standard input): line 3, column 7: syntax error while parsing object separator - "
            "unexpected number literal; expected ':'");

  std::istringstream hugeNumber("{\n  \"nTotal\": 1e999\n}");
  EXPECT_EQ(LoadJsonObjectFile("state file", "-", hugeNumber).message,
            "state file (standard input): line 2, column 13: the number 1e999 is too large for a number (the largest "
            "is about 1.8e308)");

  const std::string path = ::testing::TempDir() + "corvane_json_input_test.json";
  std::ofstream(path, std::ios::binary) << R"({"TOTAL": 1234.56})";
  const JsonFileResult good = LoadJsonObjectFile("variables file", path, noInput);
  ASSERT_TRUE(good.ok) << good.message;
  EXPECT_EQ(ValueToJson(good.value), R"({"TOTAL":1234.56})");
}

}  // namespace
}  // namespace corvane_tool
