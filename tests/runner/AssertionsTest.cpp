// The runner's check procedures: equality rules, the exact failure lines, the summary line and the
// console error block.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Assertions.h"
#include "ConsoleErrorHandler.h"
#include "value/Calendar.h"

namespace corvane {
namespace {

// Collects what the runner writes to the standard output while it lives.
class CapturedStdout {
 public:
  CapturedStdout() : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CapturedStdout() { std::cout.rdbuf(previous_); }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;
  [[nodiscard]] std::string Text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* previous_;
};

Value HashOf(std::string_view key, const Value& value) {
  Value hash = Value::NewHash();
  hash.HashRef()->Set(key, value);
  return hash;
}

TEST(ValuesEqual, KindsAndValues) {
  const Value day = Value(DateValue{JulianDayFromCivil(2026, 6, 29)});
  const Value nextDay = Value(DateValue{JulianDayFromCivil(2026, 6, 30)});
  const Value stamp = Value(TimestampValue{JulianDayFromCivil(2026, 6, 29), 52'200'000});
  struct Case {
    const char* label;
    Value actual;
    Value expected;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"integer against its text", Value("10"), Value(10), false},
      {"decimals do not matter", Value::Number(1000, 2), Value(1000), true},
      {"numbers by value", Value::Number(12.35, 2), Value::Number(12.349, 3), false},
      {"negative numbers", Value::Number(-12.5, 1), Value::Number(-12.5, 1), true},
      {"nil with nil", Value(), Value(), true},
      {"nil is not false", Value(), Value(false), false},
      {"false is not 0", Value(false), Value(0), false},
      {"logicals", Value(true), Value(false), false},
      {"texts byte for byte", Value("Vesmora"), Value("vesmora"), false},
      {"trailing NUL counts", Value(std::string("abc\0", 4)), Value("abc"), false},
      {"trailing blank counts", Value("abc "), Value("abc"), false},
      {"empty texts", Value(""), Value(""), true},
      {"same date", day, Value(DateValue{JulianDayFromCivil(2026, 6, 29)}), true},
      {"other date", day, nextDay, false},
      {"date is not a timestamp", day, stamp, false},
      {"timestamps by display text", stamp, Value(TimestampValue{JulianDayFromCivil(2026, 6, 29), 52'200'000}), true},
      {"any two hashes", HashOf("texto", Value("A")), HashOf("bits", Value(1)), true},
      {"any two arrays", Value::NewArray({Value(1), Value(2)}), Value::NewArray(), true},
      {"hash is not an array", Value::NewHash(), Value::NewArray(), false},
      {"text is not a hash", Value(""), Value::NewHash(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(VALUESEQUAL(c.actual, c.expected), c.equal);
  }
}

TEST(AssertEqual, PassingCheckPrintsNothing) {
  CapturedStdout out;
  EXPECT_EQ(ASSERTEQUAL("Resta", Value::Number(1000, 2), Value(1000)), 0);
  EXPECT_EQ(ASSERTEQUAL("Hashes", HashOf("a", Value(1)), HashOf("b", Value(2))), 0);
  EXPECT_EQ(out.Text(), "");
}

TEST(AssertEqual, FailurePrintsNameExpectedAndActual) {
  CapturedStdout out;
  EXPECT_EQ(ASSERTEQUAL("Len", Value("10"), Value(10)), 1);
  EXPECT_EQ(out.Text(),
            "FAIL Len\r\n"
            "  esperado:         10\r\n"
            "  actual  : 10\r\n");
}

TEST(AssertEqual, FailureShowsDisplayTexts) {
  CapturedStdout out;
  EXPECT_EQ(ASSERTEQUAL("Nada", Value(), Value(true)), 1);
  EXPECT_EQ(ASSERTEQUAL("Decimales", Value::Number(2.5, 2), Value::Number(12.35, 2)), 1);
  EXPECT_EQ(out.Text(),
            "FAIL Nada\r\n"
            "  esperado: .T.\r\n"
            "  actual  : NIL\r\n"
            "FAIL Decimales\r\n"
            "  esperado:         12.35\r\n"
            "  actual  :          2.50\r\n");
}

TEST(AssertHashValue, ValueThatIsNoHashLacksTheKey) {
  CapturedStdout out;
  EXPECT_EQ(
      ASSERTHASHVALUE("Barcode EAN13", Value("[Funcion no implementada: BARCODE]"), "texto", Value("1234567890128")),
      1);
  EXPECT_EQ(out.Text(),
            "FAIL Barcode EAN13\r\n"
            "  falta clave: texto\r\n");
}

TEST(AssertHashValue, KeyMatchesExactly) {
  const Value barcode = HashOf("texto", Value("1234567890128"));
  CapturedStdout out;
  EXPECT_EQ(ASSERTHASHVALUE("Mayusculas", barcode, "TEXTO", Value("1234567890128")), 1);
  EXPECT_EQ(ASSERTHASHVALUE("Blancos", barcode, " texto", Value("1234567890128")), 1);
  EXPECT_EQ(out.Text(),
            "FAIL Mayusculas\r\n"
            "  falta clave: TEXTO\r\n"
            "FAIL Blancos\r\n"
            "  falta clave:  texto\r\n");
}

TEST(AssertHashValue, ComparesTheEntry) {
  const Value barcode = HashOf("texto", Value("1234567890128"));
  CapturedStdout out;
  EXPECT_EQ(ASSERTHASHVALUE("Igual", barcode, "texto", Value("1234567890128")), 0);
  EXPECT_EQ(ASSERTHASHVALUE("Distinto", barcode, "texto", Value("07 22125")), 1);
  EXPECT_EQ(out.Text(),
            "FAIL Distinto\r\n"
            "  esperado: 07 22125\r\n"
            "  actual  : 1234567890128\r\n");
}

TEST(RunnerOutput, SummaryLine) {
  EXPECT_EQ(SummaryLine(0), "TEvaluadorFormulas Corvane OK");
  EXPECT_EQ(SummaryLine(2), "TEvaluadorFormulas Corvane FAIL: 2");
  EXPECT_EQ(SummaryLine(116), "TEvaluadorFormulas Corvane FAIL: 116");
}

TEST(RunnerOutput, LogLineEndsWithCarriageReturnAndLineFeed) {
  CapturedStdout out;
  LOGLINE("a");
  LOGLINE("");
  LOGLINE(std::string("b\0c", 3));
  EXPECT_EQ(out.Text(), std::string("a\r\n\r\nb\0c\r\n", 10));
}

TEST(ConsoleErrorHandler, BlockForTheArgumentErrorOfAComparison) {
  EXPECT_EQ(ConsoleErrorBlock(RuntimeError("BASE", 1075, "Argument error", ">")),
            "\r\n"
            "ERROR CORVANE NO INTERACTIVO\r\n"
            "SubSystem: BASE\r\n"
            "SubCode:       1075\r\n"
            "Description: Argument error\r\n"
            "Operation: >\r\n"
            "Stack:\r\n");
}

TEST(ConsoleErrorHandler, InstallMakesItTheRuntimeErrorHandler) {
  const RuntimeErrorHandler previous = GetRuntimeErrorHandler();
  INSTALLCONSOLEERRORHANDLER();
  EXPECT_EQ(GetRuntimeErrorHandler(), &CONSOLEERRORHANDLER);
  SetRuntimeErrorHandler(previous);
}

}  // namespace
}  // namespace corvane
