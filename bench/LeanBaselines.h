// Baselines as a C++ programmer writes them without the engine: a field found by its exact key and read as the
// double it holds, amounts formatted with snprintf, muparser fed the same way. The engine's own forgiving lookup
// (HashLookup), numeric reading (NumericReading) and Transform cost far more than these, so a baseline built on
// them flatters the engine; the headline rows (HeadlineRows.h) and the report run compare against these.
#pragma once

#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "value/Value.h"

namespace corvane::bench {

// A number field found by its exact key; 0 when it is missing or holds no number.
inline double NumberField(const Hash& record, std::string_view key) {
  const Value* value = record.Find(key);
  return value != nullptr && value->IsNumber() ? value->Number() : 0.0;
}

// Hundredths rounded half away from zero as an amount's decimal text rounds: the scaled value is nudged by one
// part in 2^52 first, so that an amount held a hair below the half (285.415 is 285.41499999...) rounds up.
inline double Cents(double x) { return std::round(x * 100.0 * (1 + 0x1p-52)); }

inline double RoundTo2(double x) { return Cents(x) / 100.0; }

// The mask "@E 999,999.99" by hand: cents rounded as above, '.' between thousands, ',' before the cents, the
// sign in front, right-aligned in the mask's 10 characters and never cut (as Transform writes it).
inline std::string EuropeanAmount(double amount) {
  constexpr int kMaskWidth = 10;
  const auto cents = static_cast<long long>(Cents(amount));
  const unsigned long long magnitude = static_cast<unsigned long long>(cents < 0 ? -cents : cents);
  char whole[24];
  const int digits = std::snprintf(whole, sizeof whole, "%llu", magnitude / 100);
  char text[48];
  int at = 0;
  if (cents < 0) text[at++] = '-';
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) text[at++] = '.';
    text[at++] = whole[i];
  }
  at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), ",%02llu", magnitude % 100);
  std::string out;
  if (at < kMaskWidth) out.assign(static_cast<std::size_t>(kMaskWidth - at), ' ');
  out.append(text, static_cast<std::size_t>(at));
  return out;
}

// bench/invoice_line_bench.cpp's invoice line by hand: net amount, VAT amount, gross amount and the printed net.
struct LeanInvoiceLine {
  double net, vat, gross;
  std::string printed;
};

inline LeanInvoiceLine InvoiceLineLean(const Hash& record) {
  const double quantity = NumberField(record, "OMEMQUERY.CANTIDAD");
  const double rate = NumberField(record, "OMEMQUERY.IVA");
  const double net = quantity * NumberField(record, "OMEMQUERY.PRECIO");
  return {net, RoundTo2(net * rate / 100), RoundTo2(net * (1 + rate / 100)),
          quantity > 0 ? EuropeanAmount(net) : std::string()};
}

// muparser over a record: each field found by its exact key and read into its bound double, then evaluated.
class LeanMuparser {
 public:
  LeanMuparser(const char* expression, std::vector<std::pair<std::string, std::string>> fields)
      : fields_(std::move(fields)), bound_(fields_.size()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) parser_.DefineVar(fields_[i].first, &bound_[i]);
    parser_.SetExpr(expression);
  }
  double Evaluate(const Hash& record) {
    for (std::size_t i = 0; i < fields_.size(); ++i) bound_[i] = NumberField(record, fields_[i].second);
    return parser_.Eval();
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;  // muparser name, record key
  std::vector<double> bound_;
  mu::Parser parser_;
};

// The engine answers a failure as an error value: a text in square brackets.
inline bool IsErrorValue(const Value& value) {
  const std::string* text = value.IfText();
  return text != nullptr && text->size() >= 2 && text->front() == '[' && text->back() == ']';
}

// Amounts compared at the precision their formulas keep.
inline bool SameAmount(const Value& value, double expected) {
  return value.IsNumber() && std::fabs(value.Number() - expected) < 5e-7;
}

}  // namespace corvane::bench
