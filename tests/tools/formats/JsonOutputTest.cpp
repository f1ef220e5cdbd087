#include "formats/JsonOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "value/Calendar.h"
#include "value/Utf8.h"

namespace corvane_tool {
namespace {

using corvane::Value;

class TestObject : public corvane::Object {
 public:
  [[nodiscard]] std::string_view ClassName() const override { return "TESTOBJECT"; }
};

Value Date(int y, int m, int d) { return Value(corvane::DateValue{corvane::JulianDayFromCivil(y, m, d)}); }

TEST(JsonOutput, NumbersKeepTheirDigitsWithoutExponent) {
  struct Case {
    double value;
    const char* json;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.5, "2.5"},
      {1000, "1000"},
      {-12.95, "-12.95"},
      {1234.56, "1234.56"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-0.0, "0"},
      {123456789012345678.0, "123456789012345680"},
      {1e20, "100000000000000000000"},
      {0.0000001, "0.0000001"},
      {1e21, "1e+21"},
      {1e-8, "1e-08"},
      {std::nan(""), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonNumber(c.value), c.json);
  }
}

TEST(JsonOutput, EveryKindAsNaturalJson) {
  const Value array = Value::NewArray({Value(1), Value("x"), Value()});
  const Value hash = Value::NewHash();
  hash.HashRef()->Set("z", Value(true));
  hash.HashRef()->Set("a", array);
  hash.HashRef()->Set("m", Value::NewHash());
  const Value stamp(corvane::TimestampValue{corvane::JulianDayFromCivil(2026, 6, 29), 52200250});
  struct Case {
    Value value;
    const char* json;
  };
  const Case cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value::Number(2.5, 2), "2.5"},
      {Value("a\"b\\c\n\r\t\x01\x7F/"), R"("a\"b\\c\n\r\t\u0001\u007f/")"},
      {Value(std::string("a\0b", 3)), R"("a\u0000b")"},
      {Date(2026, 6, 29), R"("2026-06-29")"},
      {Date(1, 1, 1), R"("0001-01-01")"},
      {Value(corvane::DateValue{}), R"("")"},
      {stamp, R"("2026-06-29T14:30:00.250")"},
      {Value(corvane::TimestampValue{}), R"("")"},
      {Value::NewArray(), "[]"},
      {array, R"([1,"x",null])"},
      {hash, R"({"z":true,"a":[1,"x",null],"m":{}})"},
      {Value(corvane::ObjectPtr(std::make_shared<TestObject>())), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ValueToJson(c.value), c.json);
  }
}

TEST(JsonOutput, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::string sanitised;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80"},  // 2, 3 and 4 bytes
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\x80\x80", r + r},  // lone continuation bytes, one each
      {"\xC3", r},          // truncated at the end
      {"\xE2\x82"
       "x",
       r + "x"},                            // truncated sequence is one replacement
      {"\xC0\xAF", r + r},                  // overlong
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98"
       "\xC3\xB1",
       r + "\xC3\xB1"},  // the next sequence survives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(corvane::SanitizeUtf8(c.bytes), c.sanitised);
    EXPECT_EQ(JsonString(c.bytes), "\"" + c.sanitised + "\"");
  }
  const Value hash = Value::NewHash();
  hash.HashRef()->Set("k\xFF", Value("v\xFE"));
  EXPECT_EQ(ValueToJson(hash), "{\"k" + r + "\":\"v" + r + "\"}");
}

TEST(JsonOutput, ContainersHoldingThemselvesEndInNull) {
  const Value array = Value::NewArray({Value(1)});
  array.ArrayRef()->push_back(array);
  array.ArrayRef()->push_back(array);
  EXPECT_EQ(ValueToJson(array), "[1,null,null]");
  array.ArrayRef()->clear();  // break the cycle so the test leaks nothing

  const Value hash = Value::NewHash();
  hash.HashRef()->Set("self", hash);
  EXPECT_EQ(ValueToJson(hash), R"({"self":null})");
  hash.HashRef()->Clear();
}

TEST(JsonOutput, ResultObjectKeysInContractOrder) {
  const std::string number = FormulaResultJson("10 / 4", Value::Number(2.5, 2), "");
  EXPECT_EQ(number, R"({"formula":"10 / 4","kind":"number","value":2.5,"decimals":2,"text":"2.50",)"
                    R"("display":"         2.50","lastError":""})");

  const std::string text = FormulaResultJson("X", Value("[Variable no encontrada: X]"), "[Variable no encontrada: X]");
  EXPECT_EQ(
      text,
      R"({"formula":"X","kind":"text","value":"[Variable no encontrada: X]","text":"[Variable no encontrada: X]",)"
      R"("display":"[Variable no encontrada: X]","lastError":"[Variable no encontrada: X]"})");

  // Every kind: the kind label, no decimals key except for numbers, and the keys always in one order.
  const Value values[] = {
      Value(),           Value(true),       Value::Number(1000, 0),
      Value("t"),        Date(2026, 6, 29), Value(corvane::TimestampValue{corvane::JulianDayFromCivil(2026, 6, 29), 0}),
      Value::NewArray(), Value::NewHash(),  Value(corvane::ObjectPtr(std::make_shared<TestObject>()))};
  const char* kinds[] = {"nil", "logical", "number", "text", "date", "timestamp", "array", "hash", "object"};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(kinds[i]);
    const auto parsed = nlohmann::ordered_json::parse(FormulaResultJson("f", values[i], ""));
    std::vector<std::string> keys;
    for (const auto& item : parsed.items()) keys.push_back(item.key());
    std::vector<std::string> expected = {"formula", "kind", "value", "text", "display", "lastError"};
    if (values[i].IsNumber()) expected.insert(expected.begin() + 3, "decimals");
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(parsed["kind"], kinds[i]);
    EXPECT_EQ(parsed["text"], corvane::ValorAString(values[i]));
    EXPECT_EQ(parsed["display"], corvane::DisplayText(values[i]));
  }
}

TEST(JsonOutput, ResultObjectIsValidJsonWhateverTheBytes) {
  const std::string line = FormulaResultJson("\"\xFF\"", Value("\xC3\x28\n"), "[\xFE]");
  const auto parsed = nlohmann::json::parse(line);  // throws on invalid UTF-8
  EXPECT_EQ(parsed["formula"], "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(parsed["value"], "\xEF\xBF\xBD(\n");
  EXPECT_EQ(parsed["lastError"], "[\xEF\xBF\xBD]");
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace corvane_tool
