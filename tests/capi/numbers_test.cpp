// Numbers through the C API as the engine shows them: corvane_result_number answers a number at its own
// decimal count, so a C host's sum agrees with the printed lines to the cent; corvane_result_raw_number
// answers the stored double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvane/corvane.h"

namespace {

// A printed amount ("53.87", "-4.50", or "300" for a whole one) as a whole number of cents.
std::int64_t Cents(const char* text, std::size_t length) {
  const std::string t(text, length);
  const std::size_t point = t.find('.');
  if (point == std::string::npos) return std::strtoll(t.c_str(), nullptr, 10) * 100;
  EXPECT_EQ(t.size() - point, 3u) << t;
  return std::strtoll((t.substr(0, point) + t.substr(point + 1)).c_str(), nullptr, 10);
}

// 10,000 invoice lines, half of them with a net ending in 50 cents and so a VAT at 21% ending in half a cent:
// the stored doubles of those results stray from the amounts printed. Summed through corvane_result_number
// they give the printed total to the cent; through corvane_result_raw_number they do not.
TEST(CApiNumbers, SumsOfResultsMatchThePrintedLines) {
  corvane_engine* engine = nullptr;
  corvane_formula* vat = nullptr;
  corvane_record* row = nullptr;
  corvane_result* result = nullptr;
  const char* fields[] = {"QTY", "PRICE"};
  const char* formula = "QTY * PRICE * 21 / 100";
  ASSERT_EQ(corvane_engine_new(&engine), CORVANE_OK);
  ASSERT_EQ(corvane_engine_compile(engine, formula, std::strlen(formula), &vat), CORVANE_OK);
  ASSERT_EQ(corvane_record_new(fields, nullptr, 2, &row), CORVANE_OK);
  ASSERT_EQ(corvane_result_new(&result), CORVANE_OK);
  std::uint32_t seed = 20260629;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % bound);
  };
  double sum = 0, rawSum = 0;
  std::int64_t printed = 0;
  for (int line = 0; line < 10'000; ++line) {
    const int qty = 1 + next(40);
    const int priceCents = line % 2 == 0 ? 100 * next(500) + 50 : 1 + next(99999);
    ASSERT_EQ(corvane_record_set_number(row, 0, line % 2 == 0 ? qty | 1 : qty, 0), CORVANE_OK);
    ASSERT_EQ(corvane_record_set_number(row, 1, priceCents / 100.0, 2), CORVANE_OK);
    ASSERT_EQ(corvane_formula_evaluate(vat, row, result), CORVANE_OK);
    const char* text = nullptr;
    std::size_t length = 0;
    double value = 0, raw = 0;
    int decimals = -1, rawDecimals = -1;
    ASSERT_EQ(corvane_result_text(result, &text, &length), CORVANE_OK);
    ASSERT_EQ(corvane_result_number(result, &value, &decimals), CORVANE_OK);
    ASSERT_EQ(corvane_result_raw_number(result, &raw, &rawDecimals), CORVANE_OK);
    ASSERT_EQ(value, std::strtod(text, nullptr)) << text;  // exactly the reading of its own text
    ASSERT_EQ(decimals, rawDecimals);
    printed += Cents(text, length);
    sum += value;
    rawSum += raw;
  }
  EXPECT_EQ(std::llround(sum * 100), printed);
  EXPECT_NE(std::llround(rawSum * 100), printed) << "the lines do not drift";
  // Both readings refuse what is not a number, and NULL.
  double value = 0;
  int decimals = 0;
  ASSERT_EQ(corvane_engine_evaluate(engine, "\"53.87\"", 7, nullptr, result), CORVANE_OK);
  EXPECT_EQ(corvane_result_raw_number(result, &value, &decimals), CORVANE_E_KIND);
  EXPECT_EQ(corvane_result_number(result, &value, &decimals), CORVANE_E_KIND);
  EXPECT_EQ(corvane_result_raw_number(result, nullptr, &decimals), CORVANE_E_NULL);
  EXPECT_EQ(corvane_result_raw_number(nullptr, &value, &decimals), CORVANE_E_NULL);
  EXPECT_EQ(corvane_result_raw_number(reinterpret_cast<corvane_result*>(row), &value, &decimals), CORVANE_E_HANDLE);
  corvane_result_free(result);
  corvane_record_free(row);
  corvane_formula_free(vat);
  corvane_engine_free(engine);
}

}  // namespace
