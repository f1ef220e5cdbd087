// The date readings and texts, and the date and time functions called directly.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "funciones/DateReading.h"
#include "funciones/TFuncFormulas.h"
#include "platform/Clock.h"

namespace corvane {
namespace {

// Kind, text form and decimal count: enough to tell "14" from 14 and 14.5 from 14.50.
std::string Describe(const Value& v) {
  std::string out = std::string(KindName(v.kind())) + ":" + ValorAString(v);
  if (v.IsNumber()) out += "/" + std::to_string(v.Decimals());
  return out;
}

DateValue Day(int year, int month, int day) { return DateValue{JulianDayFromCivil(year, month, day)}; }

Value Stamp(int year, int month, int day, int millisecond) {
  return Value(TimestampValue{JulianDayFromCivil(year, month, day), millisecond});
}

std::string Civil(const std::optional<DateValue>& date) {
  if (!date) return "no date";
  return FormatearFechaSerial(*date);
}

constexpr const char* kNoDate = "no date";

struct ReadingRow {
  const char* text;
  const char* expected;  // eight-digit form, or "no date"
};

TEST(DateReading, EightDigitReading) {
  const ReadingRow rows[] = {
      {"20260629", "20260629"},
      {"  20260629  ", "20260629"},
      {"20260629xyz", "20260629"},  // characters after the eighth are ignored
      {"2026062", kNoDate},         // too short
      {"2026-06-29", kNoDate},
      {"20260230", kNoDate},
      {"20240229", "20240229"},  // leap year
      {"20230229", kNoDate},
      {"20000229", "20000229"},  // divisible by 400
      {"21000229", kNoDate},     // century, not by 400
      {"20261301", kNoDate},
      {"20260100", kNoDate},
      {"00000101", kNoDate},  // there is no year 0
      {"99991231", "99991231"},
      {"+2026062", kNoDate},
      {"", kNoDate},
  };
  for (const ReadingRow& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Civil(FechaDesdeTextoSerial(row.text)), row.expected);
  }
}

TEST(DateReading, SlashReading) {
  const ReadingRow rows[] = {
      {"29/06/2026", "20260629"},     {"29/6/26", "20260629"},
      {"29/06/26 14:30", "20260629"},                          // the time after the year is ignored
      {" 29/06/26 ", "20260629"},     {"1/1/-5", "19950101"},  // years below 100, negatives included, get 2000
      {"1/1/0", "20000101"},          {"1/1/99", "20990101"},
      {"1/1/100", "01000101"},        {"31/12/9999", "99991231"},
      {"1/1/10000", kNoDate},         {"29.5/06/2026", "20260630"},  // rounded half away from zero
      {"29.4/06/2026", "20260629"},   {"29//2026", kNoDate},         // empty month
      {"29/02/2024", "20240229"},     {"29/02/2100", kNoDate},
      {"29/02/2000", "20000229"},     {"31/04/2026", kNoDate},
      {"0/1/2026", kNoDate},          {"-1/1/2026", kNoDate},
      {"1/2/3/4", kNoDate},           {"1/2", kNoDate},
      {"20260629", kNoDate},          {"2026-06-28", kNoDate},
      {"ab/cd/ef", kNoDate},          {"1/1/99999999999999999999999", kNoDate},
  };
  for (const ReadingRow& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Civil(FechaDesdeTextoVisible(row.text)), row.expected);
  }
}

TEST(DateReading, ValueReading) {
  struct Row {
    const char* label;
    Value x;
    const char* expected;
  };
  const Row rows[] = {
      {"date value", Value(Day(1999, 12, 31)), "19991231"},  // a date value keeps its century
      {"empty date", Value(DateValue{}), kNoDate},
      {"timestamp", Stamp(2026, 1, 5, 14 * 3'600'000), "20260105"},
      {"empty timestamp", Value(TimestampValue{}), kNoDate},
      {"eight-digit number", Value(20260629), "20260629"},
      {"eight-digit text", Value("20260629"), "20260629"},
      {"short date text", Value("29/06/26"), "20260629"},
      {"long date text", Value("29/06/2026"), "20260629"},
      {"dashes", Value("2026-06-28"), kNoDate},
      {"eight digits, no date", Value("12345678"), kNoDate},
      {"eight characters, zero reading", Value("00000000"), kNoDate},
      {"nil", Value(), kNoDate},
      {"logical", Value(true), kNoDate},
      {"array", Value::NewArray({Value("20260629")}), kNoDate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Civil(FechaDesdeValor(row.x)), row.expected);
  }
}

TEST(DateReading, DateTexts) {
  EXPECT_EQ(FormatearFechaVisible(Day(2026, 6, 29)), "29/06/26");
  EXPECT_EQ(FormatearFechaVisibleLarga(Day(2026, 6, 29)), "29/06/2026");
  EXPECT_EQ(FormatearFechaSerial(Day(2026, 6, 29)), "20260629");
  EXPECT_EQ(FormatearFechaVisible(Day(26, 1, 2)), "02/01/26");
  EXPECT_EQ(FormatearFechaVisibleLarga(Day(26, 1, 2)), "02/01/0026");
  EXPECT_EQ(FormatearFechaVisibleLarga(Day(9999, 12, 31)), "31/12/9999");
  EXPECT_EQ(FormatearFechaVisible(DateValue{}), "  /  /  ");
  EXPECT_EQ(FormatearFechaVisibleLarga(DateValue{}), "  /  /    ");
  EXPECT_EQ(FormatearFechaSerial(DateValue{}), "        ");
}

struct CallRow {
  const char* call;
  std::function<Value(TFuncFormulas&)> run;
  Value expected;
};

void RunCalls(const std::vector<CallRow>& rows) {
  TFuncFormulas lib;
  for (const CallRow& row : rows) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(Describe(row.run(lib)), Describe(row.expected));
  }
}

const Value kJune29 = Value(Day(2026, 6, 29));

TEST(DateFunctions, TextConversions) {
  RunCalls({
      {"SToD(\"20260629\")", [](TFuncFormulas& f) { return f.SToD("20260629"); }, "29/06/26"},
      {"SToD(20260629)", [](TFuncFormulas& f) { return f.SToD(20260629); }, "29/06/26"},
      {"SToD(\"20260629xyz\")", [](TFuncFormulas& f) { return f.SToD("20260629xyz"); }, "29/06/26"},
      {"SToD(\"2026062\")", [](TFuncFormulas& f) { return f.SToD("2026062"); }, "[Funcion SToD no valida]"},
      {"SToD(\"2026-06-29\")", [](TFuncFormulas& f) { return f.SToD("2026-06-29"); }, "[Funcion SToD no valida]"},
      {"SToD(\"20260230\")", [](TFuncFormulas& f) { return f.SToD("20260230"); }, "[Funcion SToD no valida]"},
      {"SToD(\"\")", [](TFuncFormulas& f) { return f.SToD(""); }, "[Funcion SToD no valida]"},
      {"SToD(nil)", [](TFuncFormulas& f) { return f.SToD(Value()); }, "[Funcion SToD no valida]"},

      {"CToD(\"29/06/2026\")", [](TFuncFormulas& f) { return f.CToD("29/06/2026"); }, "29/06/26"},
      {"CToD(\"29/02/2024\")", [](TFuncFormulas& f) { return f.CToD("29/02/2024"); }, "29/02/24"},
      {"CToD(\"29/02/2100\")", [](TFuncFormulas& f) { return f.CToD("29/02/2100"); }, "[Funcion CToD no valida]"},
      {"CToD(\"30/02/2026\")", [](TFuncFormulas& f) { return f.CToD("30/02/2026"); }, "[Funcion CToD no valida]"},
      {"CToD(\"1/1/-5\")", [](TFuncFormulas& f) { return f.CToD("1/1/-5"); }, "01/01/95"},
      {"CToD(\"29//2026\")", [](TFuncFormulas& f) { return f.CToD("29//2026"); }, "[Funcion CToD no valida]"},
      {"CToD(\"20260629\")", [](TFuncFormulas& f) { return f.CToD("20260629"); }, "[Funcion CToD no valida]"},
      {"CToD(\"\")", [](TFuncFormulas& f) { return f.CToD(""); }, "[Funcion CToD no valida]"},

      {"DToC(SToD(\"20260629\"))", [](TFuncFormulas& f) { return f.DToC(f.SToD("20260629")); }, "29/06/2026"},
      {"DToC(\"29/6/26 14:30\")", [](TFuncFormulas& f) { return f.DToC("29/6/26 14:30"); }, "29/06/2026"},
      {"DToC(\"2026-06-28\")", [](TFuncFormulas& f) { return f.DToC("2026-06-28"); }, "[Funcion DToC no valida]"},
      {"DToC(date value)", [](TFuncFormulas& f) { return f.DToC(kJune29); }, "29/06/2026"},
      {"DToC(empty date)", [](TFuncFormulas& f) { return f.DToC(Value(DateValue{})); }, "[Funcion DToC no valida]"},
      {"DToC(nil)", [](TFuncFormulas& f) { return f.DToC(Value()); }, "[Funcion DToC no valida]"},
      // The century is lost on the way through the short date text.
      {"DToC(SToD(\"19991231\"))", [](TFuncFormulas& f) { return f.DToC(f.SToD("19991231")); }, "31/12/2099"},

      {"DToS(SToD(\"20260629\"))", [](TFuncFormulas& f) { return f.DToS(f.SToD("20260629")); }, "20260629"},
      {"DToS(20260629)", [](TFuncFormulas& f) { return f.DToS(20260629); }, "20260629"},
      {"DToS(timestamp)", [](TFuncFormulas& f) { return f.DToS(Stamp(2026, 1, 5, 1)); }, "20260105"},
      {"DToS(\"x\")", [](TFuncFormulas& f) { return f.DToS("x"); }, "[Funcion DToS no valida]"},
  });
}

TEST(DateFunctions, DateYMD) {
  RunCalls({
      {"(2026,6,29)", [](TFuncFormulas& f) { return f.DateYMD(2026, 6, 29); }, "29/06/26"},
      {"(\"2026\",\"6\",\"29\")", [](TFuncFormulas& f) { return f.DateYMD("2026", "6", "29"); }, "29/06/26"},
      {"(2026.9,6.9,29.9)",
       [](TFuncFormulas& f) {
         return f.DateYMD(Value::Number(2026.9, 1), Value::Number(6.9, 1), Value::Number(29.9, 1));
       },
       "29/06/26"},
      {"(26,6,29) is the year 26", [](TFuncFormulas& f) { return f.DToS(f.DateYMD(26, 6, 29)); }, "20260629"},
      {"(2024,2,29)", [](TFuncFormulas& f) { return f.DateYMD(2024, 2, 29); }, "29/02/24"},
      {"(2023,2,29)", [](TFuncFormulas& f) { return f.DateYMD(2023, 2, 29); }, "[Funcion DateYMD no valida]"},
      {"(1900,2,29)", [](TFuncFormulas& f) { return f.DateYMD(1900, 2, 29); }, "[Funcion DateYMD no valida]"},
      {"(2000,2,29)", [](TFuncFormulas& f) { return f.DateYMD(2000, 2, 29); }, "29/02/00"},
      {"(2026,13,1)", [](TFuncFormulas& f) { return f.DateYMD(2026, 13, 1); }, "[Funcion DateYMD no valida]"},
      {"(2026,-1,1)", [](TFuncFormulas& f) { return f.DateYMD(2026, -1, 1); }, "[Funcion DateYMD no valida]"},
      {"(12345,1,1)", [](TFuncFormulas& f) { return f.DateYMD(12345, 1, 1); }, "[Funcion DateYMD no valida]"},
      // A month of three digits must not spill into the day: "2026" "123" "04" would read as 30/12/2026.
      {"(2026,123,4)", [](TFuncFormulas& f) { return f.DateYMD(2026, 123, 4); }, "[Funcion DateYMD no valida]"},
      {"(2026,6,293)", [](TFuncFormulas& f) { return f.DateYMD(2026, 6, 293); }, "[Funcion DateYMD no valida]"},
      {"(0,1,1)", [](TFuncFormulas& f) { return f.DateYMD(0, 1, 1); }, "[Funcion DateYMD no valida]"},
      {"(1e300,1,1)", [](TFuncFormulas& f) { return f.DateYMD(Value::Number(1e300), 1, 1); },
       "[Funcion DateYMD no valida]"},
      {"(\"x\",6,29)", [](TFuncFormulas& f) { return f.DateYMD("x", 6, 29); }, "[Funcion DateYMD no valida]"},
      {"(2026,6,nil)", [](TFuncFormulas& f) { return f.DateYMD(2026, 6, Value()); }, "[Funcion DateYMD no valida]"},
  });
}

TEST(DateFunctions, DateArithmetic) {
  RunCalls({
      {"AddDays(SToD(\"20260629\"),7)", [](TFuncFormulas& f) { return f.AddDays(f.SToD("20260629"), 7); }, "06/07/26"},
      {"AddDays(\"28/02/2024\",1)", [](TFuncFormulas& f) { return f.AddDays("28/02/2024", 1); }, "29/02/24"},
      {"AddDays(\"28/02/2023\",1)", [](TFuncFormulas& f) { return f.AddDays("28/02/2023", 1); }, "01/03/23"},
      {"AddDays(\"01/03/26\",-1)", [](TFuncFormulas& f) { return f.AddDays("01/03/26", -1); }, "28/02/26"},
      {"AddDays(\"29/06/26\",\"7.9\")", [](TFuncFormulas& f) { return f.AddDays("29/06/26", "7.9"); }, "06/07/26"},
      {"AddDays(\"29/06/26\",-7.9)", [](TFuncFormulas& f) { return f.AddDays("29/06/26", Value::Number(-7.9, 1)); },
       "22/06/26"},
      {"AddDays(date value,0)", [](TFuncFormulas& f) { return f.AddDays(kJune29, 0); }, "29/06/26"},
      {"AddDays(\"29/06/26\",\"x\")", [](TFuncFormulas& f) { return f.AddDays("29/06/26", "x"); },
       "[Funcion AddDays no valida]"},
      {"AddDays(\"29/06/26\",nil)", [](TFuncFormulas& f) { return f.AddDays("29/06/26", Value()); },
       "[Funcion AddDays no valida]"},
      {"AddDays(nil,1)", [](TFuncFormulas& f) { return f.AddDays(Value(), 1); }, "[Funcion AddDays no valida]"},
      {"AddDays past 9999", [](TFuncFormulas& f) { return f.AddDays("31/12/9999", 1); }, "[Funcion AddDays no valida]"},
      {"AddDays before year 1", [](TFuncFormulas& f) { return f.AddDays("20260629", -800000); },
       "[Funcion AddDays no valida]"},
      {"AddDays huge", [](TFuncFormulas& f) { return f.AddDays("29/06/26", "1000000000000000000000000000000"); },
       "[Funcion AddDays no valida]"},

      {"DateDifference(SToD(\"20260730\"),SToD(\"20260701\"))",
       [](TFuncFormulas& f) { return f.DateDifference(f.SToD("20260730"), f.SToD("20260701")); }, 29},
      {"DateDifference reversed", [](TFuncFormulas& f) { return f.DateDifference("01/07/26", "30/07/26"); }, -29},
      {"DateDifference across Feb 29", [](TFuncFormulas& f) { return f.DateDifference("01/03/2024", "28/02/2024"); },
       2},
      {"DateDifference date value and text", [](TFuncFormulas& f) { return f.DateDifference(kJune29, "20260601"); },
       28},
      {"DateDifference same day", [](TFuncFormulas& f) { return f.DateDifference(kJune29, "29/06/26"); }, 0},
      {"DateDifference(\"x\",\"29/06/26\")", [](TFuncFormulas& f) { return f.DateDifference("x", "29/06/26"); },
       Value()},
      {"DateDifference(date,nil)", [](TFuncFormulas& f) { return f.DateDifference(kJune29, Value()); }, Value()},
  });
}

TEST(DateFunctions, DateParts) {
  RunCalls({
      {"Year(SToD(\"20260629\"))", [](TFuncFormulas& f) { return f.Year(f.SToD("20260629")); }, 2026},
      {"Year(SToD(\"19991231\"))", [](TFuncFormulas& f) { return f.Year(f.SToD("19991231")); }, 2099},
      {"Year(date value 1999)", [](TFuncFormulas& f) { return f.Year(Value(Day(1999, 12, 31))); }, 1999},
      {"Year(\"x\")", [](TFuncFormulas& f) { return f.Year("x"); }, "[Funcion Year no valida]"},
      {"Year(nil)", [](TFuncFormulas& f) { return f.Year(Value()); }, "[Funcion Year no valida]"},
      {"Month(SToD(\"20261205\"))", [](TFuncFormulas& f) { return f.Month(f.SToD("20261205")); }, 12},
      {"Month(\"20260230\")", [](TFuncFormulas& f) { return f.Month("20260230"); }, "[Funcion Month no valida]"},
      {"Dow(DateYMD(2026,6,29))", [](TFuncFormulas& f) { return f.Dow(f.DateYMD(2026, 6, 29)); }, 2},
      {"Dow(\"05/07/26\") Sunday", [](TFuncFormulas& f) { return f.Dow("05/07/26"); }, 1},
      {"Dow(\"20000101\") Saturday", [](TFuncFormulas& f) { return f.Dow("20000101"); }, 7},
      {"Dow(\"\")", [](TFuncFormulas& f) { return f.Dow(""); }, "[Funcion Dow no valida]"},
  });
}

constexpr int kMsPerHour = 3'600'000;

TEST(DateFunctions, HourOfTexts) {
  RunCalls({
      {"Hour(\"2026-07-21 14:30:00\")", [](TFuncFormulas& f) { return f.Hour("2026-07-21 14:30:00"); }, 14},
      {"Hour(\"14:30\")", [](TFuncFormulas& f) { return f.Hour("14:30"); }, 14},
      {"Hour(\"0:00\")", [](TFuncFormulas& f) { return f.Hour("0:00"); }, 0},
      {"Hour(\"23:59\")", [](TFuncFormulas& f) { return f.Hour("23:59"); }, 23},
      {"Hour(\"14.5:00\")", [](TFuncFormulas& f) { return f.Hour("14.5:00"); }, Value::Number(14.5, 1)},
      {"Hour(\"29/06/26  07:05 \")", [](TFuncFormulas& f) { return f.Hour("29/06/26  07:05 "); }, 7},
      {"Hour(\"-0:30\")", [](TFuncFormulas& f) { return f.Hour("-0:30"); }, 0},
      {"Hour(\"24:00\")", [](TFuncFormulas& f) { return f.Hour("24:00"); }, "[Funcion Hour no valida]"},
      {"Hour(\"-1:00\")", [](TFuncFormulas& f) { return f.Hour("-1:00"); }, "[Funcion Hour no valida]"},
      {"Hour(\"14\")", [](TFuncFormulas& f) { return f.Hour("14"); }, "[Funcion Hour no valida]"},
      {"Hour(14)", [](TFuncFormulas& f) { return f.Hour(14); }, "[Funcion Hour no valida]"},
      {"Hour(\":30\")", [](TFuncFormulas& f) { return f.Hour(":30"); }, "[Funcion Hour no valida]"},
      {"Hour(\"1e1:00\")", [](TFuncFormulas& f) { return f.Hour("1e1:00"); }, "[Funcion Hour no valida]"},
      {"Hour(timestamp 14:30)",
       [](TFuncFormulas& f) { return f.Hour(Stamp(2026, 7, 21, 14 * kMsPerHour + 1'800'000)); }, 14},
      {"Hour(timestamp 23:59:59.999)", [](TFuncFormulas& f) { return f.Hour(Stamp(2026, 7, 21, 24 * kMsPerHour - 1)); },
       23},
      {"Hour(date value)", [](TFuncFormulas& f) { return f.Hour(kJune29); }, 0},
  });
}

LocalTime At(int year, int month, int day, int hour, int minute = 0) {
  return LocalTime{CivilDate{year, month, day}, hour * kMsPerHour + minute * 60'000};
}

TEST(DateFunctions, ClockReadings) {
  ScopedClockOverride clock([] { return At(2024, 2, 29, 9, 45); });
  RunCalls({
      {"Date()", [](TFuncFormulas& f) { return f.Date(); }, "29/02/24"},
      {"Now()", [](TFuncFormulas& f) { return f.Now(); }, "29/02/24"},
      {"Hour()", [](TFuncFormulas& f) { return f.Hour(Value()); }, 9},
      {"Hour(\"\")", [](TFuncFormulas& f) { return f.Hour(""); }, 9},
      {"Hour(\" \\t\")", [](TFuncFormulas& f) { return f.Hour(" \t"); }, 9},
      {"Year(Date())", [](TFuncFormulas& f) { return f.Year(f.Date()); }, 2024},
  });
}

TEST(Clock, OverridesNestAndRestore) {
  ScopedClockOverride outer([] { return At(2026, 6, 29, 14); });
  {
    ScopedClockOverride inner([] { return At(2026, 12, 31, 23, 59); });
    EXPECT_EQ(CurrentLocalTime().date.month, 12);
  }
  EXPECT_EQ(CurrentLocalTime().Hour(), 14);
}

TEST(Clock, SystemClockGivesAValidMoment) {
  const LocalTime now = CurrentLocalTime();
  EXPECT_TRUE(IsValidCivil(now.date.year, now.date.month, now.date.day));
  EXPECT_GE(now.millisecondOfDay, 0);
  EXPECT_LT(now.millisecondOfDay, 24 * kMsPerHour);
}

}  // namespace
}  // namespace corvane
