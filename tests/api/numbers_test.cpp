// Numbers reach the host as the engine shows them: results and host-function arguments at their own decimal
// count, so a host's sums and computations agree with the printed lines to the cent; the stored double stays
// reachable under its own name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "corvane/corvane.hpp"

namespace corvane {
namespace {

// An invoice line: whole quantity, price in cents, discount in percent.
struct Line {
  int qty;
  int priceCents;
  int discount;
};

// Lines whose net amounts fall on half cents, and whose VAT at 21% does too, for half of them: the products
// a binary double holds just off the decimal the engine prints.
std::vector<Line> InvoiceLines(std::size_t count) {
  std::vector<Line> lines;
  lines.reserve(count);
  std::uint32_t seed = 20260629;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % bound);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const int qty = 1 + next(40);
    // Every other line costs a whole amount and 50 cents at an odd quantity: its net ends in 50 cents, so its
    // VAT ends in half a cent.
    const int priceCents = i % 2 == 0 ? 100 * next(500) + 50 : 1 + next(99999);
    lines.push_back({i % 2 == 0 ? qty | 1 : qty, priceCents, 5 * next(7)});
  }
  return lines;
}

// A printed amount ("53.87", "-4.50", or "300" for a whole one) as a whole number of cents.
std::int64_t Cents(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return std::strtoll(text.c_str(), nullptr, 10) * 100;
  EXPECT_EQ(text.size() - point, 3u) << text;
  const std::string digits = text.substr(0, point) + text.substr(point + 1);
  return std::strtoll(digits.c_str(), nullptr, 10);
}

std::int64_t CentsOfSum(double sum) { return std::llround(sum * 100); }

class InvoiceNumbers : public ::testing::Test {
 protected:
  Engine engine;
  Record row{"QTY", "PRICE", "DISC"};
  const std::vector<Line> lines = InvoiceLines(10'000);

  void Fill(const Line& line) {
    row.set(0, Value(line.qty)).set(1, Value::Number(line.priceCents / 100.0, 2)).set(2, Value(line.discount));
  }
};

// Summing number() over 10,000 lines gives, to the cent, the sum of the printed lines; the stored doubles,
// still there under raw_number(), drift from it, and each number() is exactly the reading of its own text.
TEST_F(InvoiceNumbers, SumsOfResultsMatchThePrintedLines) {
  const struct {
    const char* text;
    bool drifts;  // whether the stored doubles of its results stray from the printed amounts
  } formulas[] = {
      {"QTY * PRICE", false},
      {"QTY * PRICE * 21 / 100", true},
      {"QTY * PRICE * (100 - DISC) / 100", true},
  };
  for (const auto& f : formulas) {
    SCOPED_TRACE(f.text);
    const Formula formula = engine.compile(f.text);
    double sum = 0, rawSum = 0;
    std::int64_t printed = 0;
    int unlikeTheirText = 0;
    for (const Line& line : lines) {
      Fill(line);
      const Result r = formula.evaluate(row);
      ASSERT_TRUE(r.ok()) << r.error();
      ASSERT_EQ(r.decimals(), r.text().find('.') == std::string::npos ? 0 : 2) << r.text();
      printed += Cents(r.text());
      sum += r.number();
      rawSum += r.raw_number();
      unlikeTheirText += r.number() != std::strtod(r.text().c_str(), nullptr);
    }
    EXPECT_EQ(unlikeTheirText, 0);
    EXPECT_EQ(CentsOfSum(sum), printed);
    EXPECT_EQ(CentsOfSum(rawSum) != printed, f.drifts);
  }
}

// A host function computing VAT from NumberOf(its argument) gives, on every line, the cents the formula
// itself gives; RawNumberOf, the stored double, would not.
TEST_F(InvoiceNumbers, HostFunctionsComputeWithTheNumbersTheEngineShows) {
  const auto vat = [](double net) { return Value::Number(net * 21 / 100, 2); };
  engine.define("Vat", 1, [&](std::span<const Value> a) { return vat(NumberOf(a[0])); });
  engine.define("RawVat", 1, [&](std::span<const Value> a) { return vat(RawNumberOf(a[0])); });
  const char* net = "QTY * PRICE * (100 - DISC) / 100";
  const Formula byFormula = engine.compile(std::string("(") + net + ") * 21 / 100");
  const Formula byHost = engine.compile(std::string("Vat(") + net + ")");
  const Formula byRawHost = engine.compile(std::string("RawVat(") + net + ")");
  int differing = 0, rawDiffering = 0;
  for (const Line& line : lines) {
    Fill(line);
    const std::string expected = byFormula.evaluate(row).text();
    differing += byHost.evaluate(row).text() != expected;
    rawDiffering += byRawHost.evaluate(row).text() != expected;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(rawDiffering, 0) << "the fixture does not tell the readings apart";
}

// The readings of single values, the kinds NumberOf reads through their text, and the numbers the text form
// cannot show (asterisks), which come back as stored rather than as 0.
TEST(NumberReadings, AtTheirDecimalsOrAsStored) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Value value;
    double shown, stored;
  } rows[] = {
      {Value::Number(53.865000000000002, 2), 53.87, 53.865000000000002},
      {Value::Number(-53.865000000000002, 2), -53.87, -53.865000000000002},
      {Value::Number(1.0 / 3, 2), 0.33, 1.0 / 3},
      {Value::Number(0.004, 2), 0, 0.004},
      {Value::Number(2.5, 0), 3, 2.5},
      {Value::Number(1234.5, 2), 1234.5, 1234.5},
      {Value::Number(1e21, 2), 1e21, 1e21},
      {Value::Number(-inf, 0), -inf, -inf},
      {Value("12.505"), 12.505, 12.505},
      {Value(), 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ValorAString(r.value));
    EXPECT_EQ(NumberOf(r.value), r.shown);
    EXPECT_EQ(RawNumberOf(r.value), r.stored);
    if (!r.value.IsNumber()) continue;
    const Result result(r.value, "");
    EXPECT_EQ(result.number(), r.shown);
    EXPECT_EQ(result.raw_number(), r.stored);
  }
  EXPECT_THROW((void)Result(Value("1"), "").number(), std::bad_variant_access);
}

}  // namespace
}  // namespace corvane
