// Which values are numeric, how texts read as numbers, and the proof that the arithmetic route of reading a
// number gives exactly what formatting its text and reading that text back gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "value/Value.h"

namespace corvane {
namespace {

TEST(NumericTest, TextsAndKinds) {
  struct Row {
    Value value;
    bool numeric;
  };
  const Row rows[] = {
      {Value(12), true},         {Value(" -12.5 "), true}, {Value("1,5"), true},
      {Value("1.2.3"), true},    {Value(".5"), true},      {Value("+,5"), true},
      {Value("1.234,56"), true}, {Value(""), false},       {Value("-"), false},
      {Value("+"), false},       {Value("."), false},      {Value("1-2"), false},
      {Value("1e3"), false},     {Value("12 a"), false},   {Value("1 2"), false},
      {Value("12-"), false},     {Value(true), false},     {Value(), false},
      {Value::NewHash(), false}, {Value("12\t"), false},  // trailing tabs are not trimmed, and a tab is not a numeric
                                                          // byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ValorAString(row.value));
    EXPECT_EQ(EsNumerico(row.value), row.numeric);
  }
}

TEST(ReadNumber, StopsAtTheFirstInvalidByteAndCountsCharactersAfterThePoint) {
  struct Row {
    const char* text;
    double value;
    int decimals;
  };
  const Row rows[] = {
      {"1,5", 1, 0},
      {"  -12.5abc", -12.5, 4},
      {"", 0, 0},
      {"12.50", 12.5, 2},
      {"12", 12, 0},
      {"1.2.3", 1.2, 3},
      {"abc", 0, 0},
      {"+7", 7, 0},
      {"-.5", -0.5, 1},
      {"\t\n 3", 3, 0},
      {"1.234,56", 1.234, 6},
      {".", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const NumberValue n = ReadNumber(row.text);
    EXPECT_EQ(n.value, row.value);
    EXPECT_EQ(n.decimals, row.decimals);
  }
}

TEST(ReadNumber, BeyondTheRangeOfADouble) {
  EXPECT_TRUE(std::isinf(ReadNumber(std::string(400, '9')).value));
  EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1").value, 0.0);
  EXPECT_EQ(ReadNumber("0." + std::string(400, '0') + "1").decimals, 401);
}

TEST(NumericReading, ComputedNumbersAreUsedAtTheirOwnDecimals) {
  EXPECT_EQ(NumericReading(Value::Number(1.0 / 3, 2)).value, 0.33);
  EXPECT_EQ(NumericReading(Value::Number(2.0 / 3, 2)).value, 0.67);
  EXPECT_EQ(NumericReading(Value::Number(1.0 / 3, 2)).decimals, 2);
  EXPECT_EQ(NumericReading(Value::Number(1000, 2)).decimals, 0);  // whole numbers are written without decimals
  EXPECT_EQ(NumericReading(Value::Number(1e21)).value, 0);        // twenty "*" read as nothing
  EXPECT_EQ(NumericReading(Value(true)).value, 1);
  EXPECT_EQ(NumericReading(Value(DateValue{JulianDayFromCivil(2026, 6, 29)})).value, 6);
}

// The proof behind the fast route: over a million varied values and decimal counts, reading a number
// arithmetically gives the same value and decimal count as formatting its text form and reading it back.
TEST(NumericReading, ArithmeticRouteEqualsTheTextRoute) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> decimalsDist(0, 9);
  std::uniform_int_distribution<int> shapeDist(0, 7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
  std::uniform_int_distribution<int> exponentDist(-8, 22);
  long long checked = 0;
  for (int i = 0; i < 1000000; ++i) {
    const int decimals = decimalsDist(random);
    double value = 0;
    switch (shapeDist(random)) {
      case 0: value = static_cast<double>(cents(random)) / 100.0; break;           // money
      case 1: value = unit(random) * std::pow(10.0, exponentDist(random)); break;  // any magnitude
      case 2: value = static_cast<double>(cents(random)) / 3.0; break;             // repeating fractions
      case 3: value = std::round(unit(random) * 1e6) / 1e3 + 0.0005; break;        // near halves
      case 4: value = static_cast<double>(cents(random)) * 1000.0; break;          // large whole numbers
      case 6:
        value = static_cast<double>(cents(random) % 100000) / 100.0 * (1 + shapeDist(random)) * 1.21;
        break;  // invoice line products
      case 7: value = (static_cast<double>(cents(random) % 1000000) / 1000.0 + 0.0005) * 1.0; break;  // halves
      default: value = std::nextafter(static_cast<double>(cents(random)) / 1000.0, 0.0); break;       // off by an ulp
    }
    const NumberValue number{value, decimals};
    const NumberValue fast = NumericReadingOfNumber(number);
    const NumberValue slow = NumericReadingThroughText(number);
    if (fast.value != slow.value || fast.decimals != slow.decimals ||
        std::signbit(fast.value) != std::signbit(slow.value)) {
      ADD_FAILURE() << "value " << value << " decimals " << decimals << ": fast " << fast.value << "/" << fast.decimals
                    << " text " << slow.value << "/" << slow.decimals;
      if (++checked > 10) break;
    }
  }
}

// Edges of the 64-bit conversion's range and of 2^52, and the special values.
const std::vector<double>& EdgeDoubles() {
  static const std::vector<double> edges = {0.0,
                                            -0.0,
                                            0.5,
                                            -0.5,
                                            1.0,
                                            -1.0,
                                            1.5,
                                            -1.5,
                                            2.5,
                                            -2.5,
                                            0x1p52,
                                            -0x1p52,
                                            0x1p52 - 0.5,
                                            -(0x1p52 - 0.5),
                                            0x1p52 - 1.5,
                                            0x1p53 + 2,
                                            0x1p63,
                                            -0x1p63,
                                            0x1p64,
                                            1e300,
                                            -1e300,
                                            5e-324,
                                            -5e-324,
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            std::nextafter(1.0, 0.0),
                                            std::nextafter(0.5, 0.0),
                                            std::nextafter(0.5, 1.0),
                                            std::nextafter(0x1p52, 0.0),
                                            std::nextafter(-0x1p52, 0.0)};
  return edges;
}

// Millions of doubles: any bit pattern, whole numbers around 2^52, amounts, and amounts scaled as the numeric
// reading scales them. Calls `check` with each until it answers false.
template <typename Check>
void ForManyDoubles(Check check) {
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<long long> wholes(-(1LL << 54), 1LL << 54);
  for (int i = 0; i < 2000000; ++i) {
    const std::uint64_t bits = random();
    double v = 0;
    switch (i % 4) {
      case 0: std::memcpy(&v, &bits, sizeof v); break;                                    // any double
      case 1: v = static_cast<double>(wholes(random)); break;                             // whole numbers
      case 2: v = static_cast<double>(wholes(random) % 100000000) / 100.0; break;         // amounts
      default: v = static_cast<double>(wholes(random) % 100000000) / 100.0 * 1e3; break;  // scaled amounts
    }
    if (!check(v)) return;
  }
}

// The whole-number test every arithmetic step makes answers what truncating does.
TEST(NumericReading, WholeNumberTestEqualsTruncation) {
  for (const double v : EdgeDoubles()) EXPECT_EQ(IsWholeNumber(v), v == std::trunc(v)) << v;
  ForManyDoubles([](double v) {
    if (IsWholeNumber(v) == (v == std::trunc(v))) return true;
    ADD_FAILURE() << v;
    return false;
  });
}

// The rounding of the numeric reading's fraction route answers what std::nearbyint does, to the bit (the sign
// of a zero included), over the same doubles and their halves.
TEST(NumericReading, NearbyIntWithoutLibraryCallEqualsNearbyInt) {
  const auto same = [](double v) {
    const double expected = std::nearbyint(v);
    const double got = NearbyIntBelow2To52(v);
    return std::isnan(expected) ? std::isnan(got) : std::memcmp(&expected, &got, sizeof got) == 0;
  };
  for (const double v : EdgeDoubles()) EXPECT_TRUE(same(v)) << v;
  ForManyDoubles([&](double v) {
    if (same(v) && same(std::trunc(v) + 0.5)) return true;
    ADD_FAILURE() << v;
    return false;
  });
}

}  // namespace
}  // namespace corvane
