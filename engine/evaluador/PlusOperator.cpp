#include "evaluador/PlusOperator.h"

#include <algorithm>
#include <string>

#include "value/Limits.h"

namespace corvane {
namespace {

void AppendConcatenationForm(std::string& out, const Value& value) {
  if (const std::string* text = value.IfText()) {
    out += *text;
  } else if (value.IsLogical()) {
    out += value.Logical() ? "true" : "false";
  } else if (!value.IsNil()) {
    out += ValorAString(value);
  }
}

std::size_t ConcatenationLength(const Value& value) {
  if (const std::string* text = value.IfText()) return text->size();
  if (value.IsLogical()) return value.Logical() ? 4 : 5;
  if (value.IsNil()) return 0;
  return ValorAString(value).size();
}

}  // namespace

std::optional<Value> SumOrConcatenate(std::span<const Value> operands) {
  const bool allNumbers = std::all_of(operands.begin(), operands.end(), [](const Value& v) { return v.IsNumber(); });
  if (allNumbers) {
    NumberValue total{0.0, 0};
    for (const Value& operand : operands) {
      const NumberValue reading = NumericReadingOfNumber(operand.Num());
      total.value += reading.value;
      total.decimals = std::max(total.decimals, reading.decimals);
    }
    return WholeToInteger(total);
  }
  std::size_t length = 0;
  for (const Value& operand : operands) {
    length += ConcatenationLength(operand);
    if (length > kMaxTextBytes) return std::nullopt;
  }
  std::string text;
  text.reserve(length);
  for (const Value& operand : operands) AppendConcatenationForm(text, operand);
  return Value(std::move(text));
}

}  // namespace corvane
