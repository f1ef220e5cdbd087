// The value model's conversions: fixed-point text, text form, concatenation form, display text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "value/SignificantDigits.h"
#include "value/Value.h"

namespace corvane {
namespace {

struct FixedRow {
  double value;
  int decimals;
  int width;
  const char* expected;
};

TEST(FixedPointText, RoundsLikeTheDisplayedDigits) {
  const FixedRow rows[] = {
      {2.675, 2, 10, "      2.68"},  // held as 2.67499999999999982: a 4 followed only by nines
      {1.005, 2, 6, "  1.01"},       // held as 1.00499999999999989
      {1.0 / 3, 2, 4, "0.33"},
      {2.0 / 3, 2, 4, "0.67"},
      {0.005, 2, 4, "0.01"},  // half away from zero
      {-0.005, 2, 5, "-0.01"},
      {-0.004, 2, 5, " 0.00"},  // rounds to zero: no "-"
      {-2.5, 0, 3, " -3"},
      {2.5, 0, 3, "  3"},
      {0.0, 2, 4, "0.00"},
      {1e15 + 0.3, 2, 19, "1000000000000000.00"},  // digits past the 16th show 0
      {123456789.123456789, 10, 20, "123456789.1234567000"},
      {1e21, 0, 20, "********************"},
      {12345.678, 2, 5, "*****"},  // overflow fills the field
      {-12.95, 2, 6, "-12.95"},
      {0.125, 2, 4, "0.13"},
      {9.995, 2, 5, "10.00"},  // 9.99499999999999957 rounds up through the nines rule
      {0.045, 2, 4, "0.05"},   // 0.04499999999999999833
  };
  for (const FixedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.value << " at " << row.decimals);
    EXPECT_EQ(FixedPointText(row.value, row.decimals, row.width), row.expected);
  }
}

TEST(FixedPointText, SixteenSignificantDigitsOfLargeWholeNumbers) {
  EXPECT_EQ(FixedPointTextTrimmed(12345678901234567.0, 0), "12345678901234560");
  EXPECT_EQ(FixedPointTextTrimmed(std::pow(2.0, 60), 0), "1152921504606846000");
}

// The exact integer route reads the same sixteen digits as the written expansion, for every magnitude it
// takes: amounts with few decimals (exact and as products), random doubles of every exponent in its range,
// and the neighbours of powers of ten, where the first digit's place is easiest to get wrong.
TEST(SignificantDigits, TheIntegerRouteReadsWhatTheWrittenExpansionSays) {
  std::vector<double> values;
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 200000; ++i) {
    const double cents = static_cast<double>(random() % 100000000) / 100.0;
    const double thousandths = static_cast<double>(random() % 1000000) / 1000.0;
    values.push_back(cents);
    values.push_back(cents * thousandths);
    values.push_back(cents * 1.21);
    std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    any = std::fabs(any);
    int ignored = 0;
    if (std::isfinite(any))
      values.push_back(std::ldexp(std::frexp(any, &ignored), static_cast<int>(random() % 75) - 24));
  }
  for (int p = -7; p <= 15; ++p) {
    const double power = std::pow(10.0, p);
    double above = power, below = power;
    for (int i = 0; i < 1000; ++i) {
      values.push_back(above = std::nextafter(above, 1e300));
      values.push_back(below = std::nextafter(below, 0.0));
    }
    values.push_back(power);
  }
  std::size_t taken = 0;
  for (const double v : values) {
    const std::optional<SignificantDigits> exact = SignificantDigitsByProduct(v);
    if (!exact) continue;
    ++taken;
    ASSERT_EQ(*exact, SignificantDigitsByText(v)) << std::hexfloat << v;
  }
  EXPECT_GT(taken, values.size() * 9 / 10);
  EXPECT_FALSE(SignificantDigitsByProduct(1e15).has_value());
  EXPECT_FALSE(SignificantDigitsByProduct(0.0).has_value());
}

// The fixed-point text written from the rounded whole number is the text written from the digit characters,
// for amounts of every size and 0 to 20 decimals, halves and "4 then nines" included.
TEST(FixedPointText, TheWholeNumberRouteWritesWhatTheDigitRouteWrites) {
  std::mt19937_64 random(11);
  std::vector<double> values = {0.0, -0.0, 2.675, -2.675, 1.005, 0.5, 0.05, 0.045, 999999.995, 1e-7, 9.99999999e14};
  for (int i = 0; i < 300000; ++i) {
    const double cents = static_cast<double>(random() % 1000000000) / 1000.0;
    const double scale = std::pow(10.0, static_cast<double>(random() % 24) - 9.0);
    values.push_back((random() % 2 ? -1.0 : 1.0) * cents * scale);
    values.push_back(static_cast<double>(random() % 100000) / 1000.0 * static_cast<double>(random() % 9 + 1));
    // Doubles with every bit pattern in their last places: the sixteenth digit takes every value.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 100));
  }
  for (const double v : values) {
    for (int decimals = 0; decimals <= 20; decimals += (decimals < 6 ? 1 : 3)) {
      ASSERT_EQ(FixedPointTextTrimmed(v, decimals), FixedPointTextThroughDigitCharacters(v, decimals))
          << std::hexfloat << v << " " << decimals;
    }
  }
}

// Both texts of a number written at once are the text form and the display text, over numbers of every size,
// whole or not, with few and many decimals, and beyond their fields.
TEST(NumberTexts, AreTheTextFormAndTheDisplayText) {
  std::mt19937_64 random(7);
  std::vector<NumberValue> numbers = {{0.0, 0},
                                      {-0.0, 2},
                                      {1e21, 2},
                                      {-1e30, 0},
                                      {123456789012.345, 3},
                                      {std::numeric_limits<double>::infinity(), 2},
                                      {0.5, 70000}};
  for (int i = 0; i < 100000; ++i) {
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 40) - 12.0);
    const double value = (static_cast<double>(random() % 2000000) - 1000000.0) / 1000.0 * magnitude;
    numbers.push_back({value, static_cast<int>(random() % 8)});
  }
  for (const NumberValue& n : numbers) {
    const Value value = Value::Number(n.value, n.decimals);
    const NumberTexts texts = NumberTextAndDisplay(value.Num());
    ASSERT_EQ(texts.text, ValorAString(value)) << n.value << " " << n.decimals;
    ASSERT_EQ(texts.display, DisplayText(value)) << n.value << " " << n.decimals;
  }
}

TEST(TextForm, EveryKind) {
  EXPECT_EQ(ValorAString(Value()), "");
  EXPECT_EQ(ValorAString(Value(true)), "1");
  EXPECT_EQ(ValorAString(Value(false)), "");
  EXPECT_EQ(ValorAString(Value(1000)), "1000");
  EXPECT_EQ(ValorAString(Value::Number(1000, 2)), "1000");  // whole: no decimals whatever the count
  EXPECT_EQ(ValorAString(Value::Number(1234.56, 2)), "1234.56");
  EXPECT_EQ(ValorAString(Value::Number(-12.95, 2)), "-12.95");
  EXPECT_EQ(ValorAString(Value::Number(10.0 / 4, 2)), "2.50");
  EXPECT_EQ(ValorAString(Value::Number(1.0 / 3, 2)), "0.33");
  EXPECT_EQ(ValorAString(Value::Number(2.5, 0)), "3");
  EXPECT_EQ(ValorAString(Value::Number(1e21)), "********************");
  EXPECT_EQ(ValorAString(Value::Number(-1e18)), "-1000000000000000000");
  EXPECT_EQ(ValorAString(Value::Number(-1e19)), "********************");  // 21 positions
  EXPECT_EQ(ValorAString(Value("  x ")), "  x ");
  EXPECT_EQ(ValorAString(Value::NewHash()), "");
  EXPECT_EQ(ValorAString(Value::NewArray({Value(1)})), "");
  EXPECT_EQ(ValorAString(Value(DateValue{JulianDayFromCivil(2026, 6, 29)})), "06/29/26");
  EXPECT_EQ(ValorAString(Value(DateValue{})), "/  /");  // the blank display text, trimmed
  EXPECT_EQ(ValorAString(Value(TimestampValue{JulianDayFromCivil(2026, 6, 29), 52200000})), "06/29/26 14:30:00.000");
  EXPECT_EQ(ValorAString(Value(std::string("a\0b", 3))), std::string("a\0b", 3));
}

TEST(ConcatenationForm, LogicalsAreWords) {
  EXPECT_EQ(ValorATexto(Value(true)), "true");
  EXPECT_EQ(ValorATexto(Value(false)), "false");
  EXPECT_EQ(ValorATexto(Value()), "");
  EXPECT_EQ(ValorATexto(Value(7)), "7");
}

TEST(DisplayText, RightAlignedNumbersAndMarkers) {
  EXPECT_EQ(DisplayText(Value()), "NIL");
  EXPECT_EQ(DisplayText(Value(true)), ".T.");
  EXPECT_EQ(DisplayText(Value(false)), ".F.");
  EXPECT_EQ(DisplayText(Value(10)), "        10");
  EXPECT_EQ(DisplayText(Value(1075)), "      1075");
  EXPECT_EQ(DisplayText(Value::Number(2.5, 2)), "         2.50");
  EXPECT_EQ(DisplayText(Value(-999999999)), "-999999999");
  EXPECT_EQ(DisplayText(Value::Number(-1000000000.0)), "         -1000000000");  // beyond -999,999,999: 20
  EXPECT_EQ(DisplayText(Value::Number(9999999999.0)), "9999999999");
  EXPECT_EQ(DisplayText(Value::Number(10000000000.0)), "         10000000000");
  EXPECT_EQ(DisplayText(Value(DateValue{})), "  /  /  ");
  EXPECT_EQ(DisplayText(Value(DateValue{JulianDayFromCivil(2026, 6, 29)})), "06/29/26");
  EXPECT_EQ(DisplayText(Value::NewHash()), "");
}

TEST(Emptiness, EveryKind) {
  EXPECT_TRUE(IsEmptyValue(Value()));
  EXPECT_TRUE(IsEmptyValue(Value(false)));
  EXPECT_TRUE(IsEmptyValue(Value(0)));
  EXPECT_TRUE(IsEmptyValue(Value(" \t\r\n")));
  EXPECT_TRUE(IsEmptyValue(Value(DateValue{})));
  EXPECT_TRUE(IsEmptyValue(Value::NewHash()));
  EXPECT_TRUE(IsEmptyValue(Value::NewArray()));
  EXPECT_FALSE(IsEmptyValue(Value(true)));
  EXPECT_FALSE(IsEmptyValue(Value::Number(0.01, 2)));
  EXPECT_FALSE(IsEmptyValue(Value("x")));
  EXPECT_FALSE(IsEmptyValue(Value(DateValue{JulianDayFromCivil(2026, 1, 1)})));
}

TEST(Trimming, LeadingWhitespaceButOnlyTrailingSpaces) {
  EXPECT_EQ(Trim(" \t\r\nabc  "), "abc");
  EXPECT_EQ(Trim("abc\t "), "abc\t");
  EXPECT_EQ(Trim("abc\r\n"), "abc\r\n");
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_FALSE(IsBlank(" x"));
}

// The word-wise comparison answers what `==` does for every length around its 8-16 byte window, with texts
// that differ at each byte in turn (the overlap of the two words included) and texts that are equal.
TEST(SameText, EqualsByteComparison) {
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string a;
    for (std::size_t i = 0; i < length; ++i) a.push_back(static_cast<char>('A' + i * 7 % 26));
    const std::string same = a;
    EXPECT_TRUE(SameText(a, same)) << length;
    for (std::size_t i = 0; i < length; ++i) {
      for (const int flip : {1, 0x80}) {
        std::string other = a;
        other[i] = static_cast<char>(other[i] ^ flip);
        EXPECT_FALSE(SameText(a, other)) << length << " at " << i;
      }
    }
    EXPECT_FALSE(SameText(a, a + "x"));
    EXPECT_EQ(SameText(std::string_view(a).substr(0, length / 2), std::string_view(a).substr(length - length / 2)),
              std::string_view(a).substr(0, length / 2) == std::string_view(a).substr(length - length / 2));
  }
}

TEST(CaseChanges, AsciiLettersOnly) {
  EXPECT_EQ(UpperAscii("a\xC3\xADz"), "A\xC3\xADZ");
  EXPECT_EQ(LowerAscii("A\xC3\x8DZ"), "a\xC3\x8Dz");
}

TEST(Calendar, RoundTripsAndWeekdays) {
  for (int year : {1, 1600, 1900, 2000, 2024, 2026, 9999}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, DaysInMonth(year, month)}) {
        const CivilDate c = CivilFromJulianDay(JulianDayFromCivil(year, month, day));
        EXPECT_EQ(c.year, year);
        EXPECT_EQ(c.month, month);
        EXPECT_EQ(c.day, day);
      }
    }
  }
  EXPECT_EQ(DayOfWeek(JulianDayFromCivil(2026, 6, 29)), 2);  // a Monday
  EXPECT_EQ(DayOfWeek(JulianDayFromCivil(2026, 6, 28)), 1);  // a Sunday
  EXPECT_TRUE(IsValidCivil(2024, 2, 29));
  EXPECT_FALSE(IsValidCivil(1900, 2, 29));
  EXPECT_TRUE(IsValidCivil(2000, 2, 29));
}

// A number carrying more decimals than any text form holds (a host's NumberValue) is written with the most
// there are, without overflowing the display width.
TEST(TextForms, DecimalCountsAreBounded) {
  const Value huge(NumberValue{1.5, std::numeric_limits<int>::max()});
  EXPECT_EQ(ValorAString(huge).size(), 2u + static_cast<std::size_t>(kMaxDecimals));
  EXPECT_EQ(TrimView(DisplayText(huge)), ValorAString(huge));
  EXPECT_EQ(Value::Number(1.5, std::numeric_limits<int>::max()).Decimals(), kMaxDecimals);
}

}  // namespace
}  // namespace corvane
