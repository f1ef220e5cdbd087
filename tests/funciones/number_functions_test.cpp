// Numeric functions and Str. Arguments are read through their text form, so computed numbers enter with only
// the decimals they carry (2/3 carrying 2 decimals is 0.67 here).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LibraryTestSupport.h"
#include "value/Limits.h"

namespace corvane {
namespace {

using testing_support::Args;
using testing_support::Int;
using testing_support::Num;
using testing_support::RunCalls;
using testing_support::SameValue;

const Value kTwoThirds = Num(2.0 / 3, 2);  // a quotient: always 2 decimals

TEST(NumberFunctions, AbsIntExp10) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"ABS", Args({10}), Int(10)},
                        {"ABS", Args({-10}), Int(10)},
                        {"ABS", Args({"-15"}), Int(15)},
                        {"ABS", Args({Num(-12.95, 2)}), Num(12.95, 2)},
                        {"ABS", Args({Num(-1000, 2)}), Num(1000, 2)},     // keeps its carried decimals
                        {"ABS", Args({Num(-2.0 / 3, 2)}), Num(0.67, 2)},  // read through its text
                        {"ABS", Args({"-2.50"}), Num(2.5, 2)},
                        {"ABS", Args({"abc"}), Value("[Funcion Abs no valida]")},
                        {"ABS", Args({Value()}), Value("[Funcion Abs no valida]")},
                        {"INT", Args({Num(-12.95, 2)}), Int(-12)},
                        {"INT", Args({"7.9"}), Int(7)},
                        {"INT", Args({"-0.5"}), Int(0)},
                        {"INT", Args({Num(2.5, 0)}), Int(3)},  // its text form is 3
                        {"INT", Args({kTwoThirds}), Int(0)},
                        {"INT", Args({true}), Value("[Funcion Int no valida]")},
                        {"EXP10", Args({3}), Int(1000)},
                        {"EXP10", Args({-2}), Num(0.01, 2)},
                        {"EXP10", Args({0}), Int(1)},
                        {"EXP10", Args({"0.5"}), Num(std::pow(10.0, 0.5), 2)},
                        {"EXP10", Args({22}), Int(1e22)},
                        {"EXP10", Args({"x"}), Value("[Funcion Exp10 no valida]")},
                    });
  // Beyond the range of doubles the result is still a number, whose text overflows into asterisks.
  const Value huge = library.Exp10(400);
  ASSERT_TRUE(huge.IsNumber());
  EXPECT_EQ(ValorAString(huge), std::string(20, '*'));
}

TEST(NumberFunctions, RoundHalfAwayFromZero) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"ROUND", Args({Num(12.3456, 4), 2}), Num(12.35, 2)},
                        {"ROUND", Args({Num(2.5, 1)}), Int(3)},
                        {"ROUND", Args({Num(-2.5, 1)}), Int(-3)},
                        {"ROUND", Args({Num(1234.5, 1), -2}), Int(1200)},
                        {"ROUND", Args({Num(1250, 0), -2}), Int(1300)},
                        {"ROUND", Args({-1250, -2}), Int(-1300)},
                        {"ROUND", Args({"3.14159", "2"}), Num(3.14, 2)},
                        {"ROUND", Args({"x", 2}), Value("[Funcion Round no valida]")},
                        {"ROUND", Args({1, "x"}), Value("[Funcion Round no valida]")},
                        {"ROUND", Args({Num(1.005, 3), 2}), Num(1.01, 2)},  // held as 1.00499999999999989
                        {"ROUND", Args({Num(2.675, 3), 2}), Num(2.68, 2)},
                        {"ROUND", Args({Num(-1.005, 3), 2}), Num(-1.01, 2)},
                        {"ROUND", Args({Num(0.285, 3), 2}), Num(0.29, 2)},
                        {"ROUND", Args({Num(1.5, 1), 3}), Num(1.5, 3)},
                        {"ROUND", Args({Num(-0.4, 1)}), Int(0)},
                        {"ROUND", Args({Num(1234.5678, 4), "2.9"}), Num(1234.57, 2)},  // whole-number reading
                        {"ROUND", Args({123, -400}), Int(0)},
                        {"ROUND", Args({Num(1.25, 2), 400}), Num(1.25, 400)},
                        // A computed 2/3 enters as 0.67, whatever precision is asked for.
                        {"ROUND", Args({kTwoThirds, 4}), Num(0.67, 4)},
                        {"ROUND", Args({kTwoThirds, 1}), Num(0.7, 1)},
                        {"ROUND", Args({kTwoThirds}), Int(1)},
                    });
}

// Scaling by 1 + 2^-52 pushes a value a hair below the half over it; at 2^51 and above that factor alone
// adds a whole half or more, so a number already whole at the requested precision must come back as is.
TEST(NumberFunctions, RoundKeepsNumbersThatAreAlreadyWhole) {
  TFuncFormulas library;
  const double wholes[] = {std::ldexp(1.0, 51),
                           std::ldexp(1.0, 52) - 1,
                           std::ldexp(1.0, 52),
                           std::ldexp(1.0, 53),
                           4503599627370497.0,
                           9007199254740994.0,
                           1e15,
                           123456789012345.0,
                           1e17};
  for (const double w : wholes) {
    SCOPED_TRACE(::testing::Message() << std::fixed << w);
    EXPECT_TRUE(SameValue(Int(w), library.Round(Value::Integer(w), 0)));
    EXPECT_TRUE(SameValue(Int(-w), library.Round(Value::Integer(-w), 0)));
    EXPECT_TRUE(SameValue(Num(w, 2), library.Round(Value::Integer(w), 2)));
  }
  // Whole at the requested precision although not a whole number.
  EXPECT_TRUE(SameValue(Num(123456789012.5, 1), library.Round(Num(123456789012.5, 1), 1)));
  EXPECT_TRUE(SameValue(Num(12345678901234.5, 1), library.Round("12345678901234.50", 1)));
  // Large values with a real fraction still round half away from zero.
  EXPECT_TRUE(SameValue(Int(12345678901235.0), library.Round(Num(12345678901234.5, 1), 0)));
  EXPECT_TRUE(SameValue(Int(-12345678901235.0), library.Round(Num(-12345678901234.5, 1), 0)));
  EXPECT_TRUE(SameValue(Int(12345678901234.0), library.Round(Num(12345678901234.4, 1), 0)));
}

TEST(NumberFunctions, RoundRefusesDecimalCountsWhoseTextWouldNotFit) {
  TFuncFormulas library;
  EXPECT_TRUE(SameValue(Value("[Funcion Round no valida]"), library.Round(1, "1000000000")));
  EXPECT_TRUE(SameValue(Value("[Funcion Round no valida]"), library.Round(1, static_cast<long long>(kMaxTextBytes))));
  const Value wide = library.Round(1, 1000);
  ASSERT_TRUE(wide.IsNumber());
  EXPECT_EQ(ValorAString(wide), "1");  // whole: no decimals in its text form
}

TEST(NumberFunctions, Val) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"VAL", Args({"  -12.5abc"}), Num(-12.5, 1)},
                        {"VAL", Args({"abc"}), Int(0)},
                        {"VAL", Args({""}), Int(0)},
                        {"VAL", Args({"+"}), Int(0)},
                        {"VAL", Args({"-"}), Int(0)},
                        {"VAL", Args({"1.2.3"}), Num(1.2, 1)},
                        {"VAL", Args({"-.5"}), Num(-0.5, 1)},
                        {"VAL", Args({"1,5"}), Int(1)},
                        {"VAL", Args({"12.50 EUR"}), Num(12.5, 2)},
                        {"VAL", Args({"12."}), Int(12)},
                        {"VAL", Args({"1-2"}), Int(1)},  // a sign only in first place
                        {"VAL", Args({"\t\n7"}), Int(7)},
                        {"VAL", Args({true}), Int(1)},
                        {"VAL", Args({kTwoThirds}), Num(0.67, 2)},
                        {"VAL", Args({Value()}), Int(0)},
                    });
}

TEST(NumberFunctions, MaxComparesValuesAsTheyAre) {
  TFuncFormulas library;
  const Value early{DateValue{JulianDayFromCivil(2026, 6, 1)}};
  const Value late{DateValue{JulianDayFromCivil(2026, 6, 29)}};
  const Value first = Value::NewArray();
  const Value second = Value::NewArray();
  RunCalls(library, {
                        {"MAX", Args({20, 10}), Int(20)},
                        {"MAX", Args({10, 20}), Int(20)},
                        {"MAX", Args({-5, Num(-4.5, 1), -7}), Num(-4.5, 1)},
                        {"MAX", Args({"10", "9"}), Value("9")},      // texts stay texts: byte order
                        {"MAX", Args({"abc", "ab"}), Value("abc")},  // a text is not greater than its prefix...
                        {"MAX", Args({"ab", "abc"}), Value("ab")},   // ...either way: the earlier one stays
                        {"MAX", Args({"B", "a"}), Value("a")},
                        {"MAX", Args({"", "x"}), Value("")},  // "x" > "" is false in the prefix ordering
                        {"MAX", Args({false, true}), Value(true)},
                        {"MAX", Args({early, late, early}), late},
                        {"MAX", Args({5, "7"}), Int(5)},  // different kinds: keep the maximum
                        {"MAX", Args({"7", 5, 9}), Value("7")},
                        {"MAX", Args({Value(), 3}), Value()},
                        {"MAX", Args({first, second}), first},  // no order: never raises
                        {"MAX", Args({Num(0.333, 3), Num(1.0 / 3, 2)}), Num(0.333, 3)},
                        {"MAX", Args({7}), Int(7)},
                        {"MAX", Args({}), Value()},
                    });
  const Value values[] = {3, 9, 4};
  EXPECT_TRUE(SameValue(Int(9), library.Max(values)));
  EXPECT_TRUE(SameValue(Value(), library.MaxArray(Value("not an array"))));
}

TEST(NumberFunctions, RGB) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"RGB", Args({255, 0, 0}), Value("#ff0000")},
                        {"RGB", Args({300, -5, "16"}), Value("#ff0010")},
                        {"RGB", Args({"x", 0, 0}), Value("#000000")},
                        {"RGB", Args({Num(171.9, 1), 205, 239}), Value("#abcdef")},
                        {"RGB", Args({"1e999", "99999999999999999999999", 1}), Value("#01ff01")},
                        {"RGB", Args({1, 2}), Value("[Funcion RGB no valida]")},
                        {"RGB", Args({Value(), 2, 3}), Value("[Funcion RGB no valida]")},
                    });
}

TEST(NumberFunctions, Str) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"STR", Args({10}), Value("        10")},
                        {"STR", Args({10, 6, 2}), Value(" 10.00")},
                        {"STR", Args({123456, 5}), Value("*****")},
                        {"STR", Args({Num(3.7, 1)}), Value("         4")},
                        {"STR", Args({Value()}), Value("          ")},
                        {"STR", Args({" \t"}), Value("          ")},
                        {"STR", Args({"x"}), Value("[Funcion Str no valida]")},
                        {"STR", Args({false}), Value("[Funcion Str no valida]")},
                        {"STR", Args({10, 0}), Value("")},
                        {"STR", Args({10, "x"}), Value("")},
                        {"STR", Args({10, "", 2}), Value("")},  // an empty argument position
                        {"STR", Args({"x", -1}), Value("")},    // the width is looked at first
                        {"STR", Args({10, 6, -2}), Value("    10")},
                        {"STR", Args({kTwoThirds, 10, 4}), Value("    0.6700")},
                        {"STR", Args({Num(-12.345, 3), 8, 2}), Value("  -12.35")},
                        {"STR", Args({"1.234,56", 8, 2}), Value("    1.23")},
                        {"STR", Args({1, 40, 29}), Value(std::string(10, ' ') + std::string(30, '*'))},
                    });
}

TEST(NumberFunctions, StrRefusesWidthsBeyondTheTextLimit) {
  TFuncFormulas library;
  EXPECT_TRUE(SameValue(Value("[Funcion Str no valida]"), library.Str(10, "3000000000", Value())));
  EXPECT_TRUE(SameValue(Value("[Funcion Str no valida]"),
                        library.Str(Value(), static_cast<long long>(kMaxTextBytes) + 1, Value())));
  const Value widest = library.Str(10, static_cast<long long>(kMaxTextBytes), Value());
  ASSERT_TRUE(widest.IsText());
  EXPECT_EQ(widest.Text().size(), kMaxTextBytes);
}

}  // namespace
}  // namespace corvane
