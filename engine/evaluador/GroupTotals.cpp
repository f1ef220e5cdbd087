#include "evaluador/GroupTotals.h"

#include <algorithm>

#include "evaluador/Rules.h"

namespace corvane {

namespace {

// A text without its trailing blanks: padded key fields ("C1  ") name the same group as unpadded ones.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Texts are the same group when they are equal once trailing blanks are removed on both sides: a key that merely
// begins with the previous one ("C10" after "C1") is another group, and so is any key after an empty one.
bool GroupKeyDiffers(const Value& current, const Value& previous) {
  if (current.IsNil() || previous.IsNil()) return !(current.IsNil() && previous.IsNil());
  if (current.kind() != previous.kind()) return true;
  switch (current.kind()) {
    case Kind::Text: return WithoutTrailingBlanks(current.Text()) != WithoutTrailingBlanks(previous.Text());
    case Kind::Number: return current.Number() != previous.Number();
    case Kind::Logical: return current.Logical() != previous.Logical();
    case Kind::Date: return !(current.Date() == previous.Date());
    case Kind::Timestamp: return !(current.Timestamp() == previous.Timestamp());
    case Kind::Array: return current.ArrayRef() != previous.ArrayRef();
    case Kind::Hash: return current.HashRef() != previous.HashRef();
    case Kind::Object: return current.ObjectRef() != previous.ObjectRef();
    case Kind::Nil: break;
  }
  return false;
}

bool IsErrorText(const Value& value) {
  return value.IsText() && rules::ReadErrorText(value.Text()).kind != rules::ErrorTextKind::None;
}

// Numeric values count as Sum counts them, rounded to their own decimal count; nil and other texts are no value.
void GroupAggregate::AddValue(const Value& value) {
  if (IsErrorText(value)) {
    if (!firstError) firstError = value.Text();
    return;
  }
  if (!EsNumerico(value)) return;
  const NumberValue reading = NumericReading(value);
  total.value += reading.value;
  total.decimals = std::max(total.decimals, reading.decimals);
  if (numbers == 0 || reading.value < least.value) least = reading;
  if (numbers == 0 || reading.value > most.value) most = reading;
  ++numbers;
}

Value GroupAggregate::Answer(GroupFunction function) const {
  if (function == GroupFunction::Count) return Value::Integer(static_cast<double>(records));
  if (firstError) return Value(*firstError);
  switch (function) {
    case GroupFunction::Sum:
    case GroupFunction::Total: return WholeToInteger(total);
    // The group's sum divided as "/" divides it, to two decimals. A group without a numeric value has no average, least
    // or greatest value.
    case GroupFunction::Avg:
      return numbers == 0
                 ? Value()
                 : Value(rules::ArithmeticStepOnNumbers(IntegerIfWhole(total), '/', {static_cast<double>(numbers), 0}));
    case GroupFunction::Min: return numbers == 0 ? Value() : Value(least);
    case GroupFunction::Max: return numbers == 0 ? Value() : Value(most);
    case GroupFunction::Count: break;
  }
  return {};
}

void GroupWalk::Add(Value nextKey, const Value* value) {
  if (Starts(nextKey)) group = GroupAggregate{};
  key = std::move(nextKey);
  ++group.records;
  if (value != nullptr) group.AddValue(*value);
}

Value GroupWalk::Answer(GroupFunction function) const {
  if (key && IsErrorText(*key)) return *key;
  return group.Answer(function);
}

}  // namespace corvane
