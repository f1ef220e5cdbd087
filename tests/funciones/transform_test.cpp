// Transform: European and plain numeric masks, the decimal mark, thousands grouping, date masks, padding to
// the template (never cutting), and the mask plan cache.
#include <gtest/gtest.h>

#include <string>

#include "LibraryTestSupport.h"
#include "value/Limits.h"

namespace corvane {
namespace {

using testing_support::Args;
using testing_support::Num;
using testing_support::RunCalls;
using testing_support::SameValue;

TEST(Transform, NumericMasks) {
  TFuncFormulas library;
  RunCalls(library, {
                        {"TRANSFORM", Args({Num(2335.30, 2), "@E 9,999,999.99"}), Value("    2.335,30")},
                        {"TRANSFORM", Args({3, "@E 9999"}), Value("   3")},
                        {"TRANSFORM", Args({22125, "@E 999999"}), Value(" 22125")},
                        {"TRANSFORM", Args({10, "@E 99"}), Value("10")},
                        {"TRANSFORM", Args({Num(2335.3, 1), "9,999.99"}), Value("2,335.30")},
                        {"TRANSFORM", Args({Num(12.5, 1), "999.99"}), Value(" 12.50")},
                        {"TRANSFORM", Args({1234, "99"}), Value("1234")},  // never cut
                        {"TRANSFORM", Args({Num(-1234.5, 1), "@E 9,999.99"}), Value("-1.234,50")},
                        // One kind of separator alone is the decimal mark, not a thousands separator.
                        {"TRANSFORM", Args({1234, "9,999"}), Value("1234.000")},
                        {"TRANSFORM", Args({1234, "@E 9.999"}), Value("1234,000")},
                        // The later of the last "." and the last "," is the decimal mark, whatever its kind.
                        {"TRANSFORM", Args({Num(1234567.891, 3), "9.999.999,99"}), Value("1,234,567.89")},
                        {"TRANSFORM", Args({Num(1234567.891, 3), "@E 9.999.999,99"}), Value("1.234.567,89")},
                        {"TRANSFORM", Args({Num(1.5, 1), "9.9X#0"}), Value(" 1.500")},  // "#" and "0" are digit places
                        // A computed 2/3 is used as it is, not through its two carried decimals.
                        {"TRANSFORM", Args({Num(2.0 / 3, 2), "9.9999"}), Value("0.6667")},
                        {"TRANSFORM", Args({"2.0", "99.99"}), Value(" 2.00")},  // numeric text read
                        {"TRANSFORM", Args({"1.234,56", "9999.99"}), Value("   1.23")},
                        {"TRANSFORM", Args({"abc", "999"}), Value("abc")},
                        {"TRANSFORM", Args({true, "999"}), Value("1")},  // not numeric: text form
                        {"TRANSFORM", Args({5, ""}), Value("5")},
                        {"TRANSFORM", Args({5, "   "}), Value("5")},
                        {"TRANSFORM", Args({Num(1234.5, 1), "@E"}), Value("1235")},
                        {"TRANSFORM", Args({Num(1234.5, 1), "@e 9,999.9"}), Value("1.234,5")},  // any letter case
                        {"TRANSFORM", Args({5, "99@E"}), Value("   5")},  // European, template kept whole
                        {"TRANSFORM", Args({Num(-0.004, 3), "9.99"}), Value("0.00")},
                        {"TRANSFORM", Args({-1234567, "@E 9,999,999.99"}), Value("-1.234.567,00")},
                        {"TRANSFORM", Args({123, "9,999.99"}), Value("  123.00")},
                        {"TRANSFORM", Args({5}), Value("[Funcion Transform no valida]")},
                        {"TRANSFORM", Args({Value(), "999"}), Value("[Funcion Transform no valida]")},
                        {"TRANSFORM", Args({5, Value()}), Value("[Funcion Transform no valida]")},
                    });
}

TEST(Transform, OverflowFillsTheFieldWithAsterisks) {
  TFuncFormulas library;
  RunCalls(library, {
                        // Whole numbers go through a field of 12 characters, sign included.
                        {"TRANSFORM", Args({999999999999LL, "9"}), Value("999999999999")},
                        {"TRANSFORM", Args({1000000000000LL, "9"}), Value("************")},
                        {"TRANSFORM", Args({-99999999999LL, "9"}), Value("-99999999999")},
                        {"TRANSFORM", Args({-100000000000LL, "9"}), Value("************")},
                        // With decimals, a field of 30.
                        {"TRANSFORM", Args({Num(1e28, 2), "9.99"}), Value(std::string(30, '*'))},
                        {"TRANSFORM", Args({1, "." + std::string(29, '9')}), Value(std::string(30, '*'))},
                        {"TRANSFORM", Args({1000000, "@E 9,9.9"}), Value("1.000.000,0")},
                    });
}

TEST(Transform, DateMasks) {
  TFuncFormulas library;
  const Value june29{DateValue{JulianDayFromCivil(2026, 6, 29)}};
  RunCalls(library, {
                        {"TRANSFORM", Args({"20260629", "99/99/9999"}), Value("29/06/2026")},
                        {"TRANSFORM", Args({20260629, "99/99/99"}), Value("29/06/26")},
                        {"TRANSFORM", Args({june29, " 99/99/99 "}), Value("29/06/26")},
                        {"TRANSFORM", Args({"29/06/2026", "99/99/99"}), Value("29/06/26")},
                        {"TRANSFORM", Args({5, "99/99/99"}), Value("       5")},  // no date: numeric mask
                        {"TRANSFORM", Args({"20261399", "99/99/99"}), Value("20261399")},
                        {"TRANSFORM", Args({"abc", "99/99/9999"}), Value("abc")},
                        // Only the two exact date masks are date masks.
                        {"TRANSFORM", Args({20260629, "99/99/999"}), Value(" 20260629")},
                        {"TRANSFORM", Args({20260629, "@E 99/99/99"}), Value("20260629")},
                    });
}

TEST(Transform, PlansAreCachedUnderTheTrimmedMask) {
  TFuncFormulas library;
  EXPECT_TRUE(SameValue(Value("    2.335,30"), library.Transform(Num(2335.3, 1), "  @E 9,999,999.99 ")));
  ASSERT_EQ(library.hTransformPlanCache.size(), 1u);
  const auto it = library.hTransformPlanCache.find("@E 9,999,999.99");
  ASSERT_NE(it, library.hTransformPlanCache.end());
  const TransformMaskPlan& plan = it->second;
  EXPECT_EQ(plan.cMask, "9,999,999.99");
  EXPECT_EQ(plan.nDecimals, 2);
  EXPECT_EQ(plan.cDecimal, ",");
  EXPECT_EQ(plan.cThousands, ".");
  EXPECT_FALSE(plan.lDateMask);

  // The same trimmed text reuses the entry; another letter case is another key.
  (void)library.Transform(1, "@E 9,999,999.99");
  (void)library.Transform(1, "@e 9,999,999.99");
  EXPECT_EQ(library.hTransformPlanCache.size(), 2u);

  // A plan once built is used as it stands and never rebuilt.
  library.hTransformPlanCache["999"] = TransformMaskPlan{"99999", 1, ".", "", false};
  EXPECT_TRUE(SameValue(Value("  5.0"), library.Transform(5, "999")));

  // An empty mask and a nil argument build no plan.
  (void)library.Transform(5, "");
  (void)library.Transform(Value(), "9.99");
  EXPECT_EQ(library.hTransformPlanCache.size(), 3u);

  const auto date = library.hTransformPlanCache.find("99/99/9999");
  EXPECT_EQ(date, library.hTransformPlanCache.end());
  (void)library.Transform(1, "99/99/9999");
  EXPECT_TRUE(library.hTransformPlanCache.at("99/99/9999").lDateMask);
  EXPECT_EQ(library.hTransformPlanCache.at("99/99/9999").nDecimals, 0);
}

TEST(Transform, RefusesPaddingBeyondTheTextLimit) {
  TFuncFormulas library;
  const std::string hugeTemplate(kMaxTextBytes + 1, '9');
  EXPECT_TRUE(SameValue(Value("[Funcion Transform no valida]"), library.Transform(5, hugeTemplate)));
  const Value widest = library.Transform(5, std::string(kMaxTextBytes, '9'));
  ASSERT_TRUE(widest.IsText());
  EXPECT_EQ(widest.Text().size(), kMaxTextBytes);
}

}  // namespace
}  // namespace corvane
