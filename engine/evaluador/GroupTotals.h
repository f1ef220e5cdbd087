// Totals per group of detail records: a group is a run of consecutive records whose group key stays the same
// from each record to the next, under GroupChanged's rule. GroupSum, GroupCount, GroupAvg, GroupMin and GroupMax
// answer for the current record's group up to and including the current record, so they restart where the key
// changes; GroupTotal answers for the current record's whole group, the records after it included, so a group
// header can print what its group adds up to.
//
// The definition walks the detail records from the first, evaluating the key and the value of each as Sum
// evaluates a record (its own values written over the current variables). The walk is the same whether it runs
// afresh for every call (TEvaluadorFormulas::GroupByDefinition) or is carried from record to record
// (RunningSums::Group); GroupWalk is that walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "value/Value.h"

namespace corvane {

enum class GroupFunction : std::uint8_t { Sum, Count, Avg, Min, Max, Total };

// The name the engine dispatches each function by.
[[nodiscard]] constexpr std::string_view GroupFunctionKey(GroupFunction function) {
  switch (function) {
    case GroupFunction::Sum: return "GROUPSUM";
    case GroupFunction::Count: return "GROUPCOUNT";
    case GroupFunction::Avg: return "GROUPAVG";
    case GroupFunction::Min: return "GROUPMIN";
    case GroupFunction::Max: return "GROUPMAX";
    case GroupFunction::Total: return "GROUPTOTAL";
  }
  return "";
}

// GroupCount reads only the key; the others also read a value for each record.
[[nodiscard]] inline bool ReadsValues(GroupFunction function) { return function != GroupFunction::Count; }

// Whether a group key differs from the previous record's: the rule GroupChanged answers with.
[[nodiscard]] bool GroupKeyDiffers(const Value& current, const Value& previous);

// An error text of the engine or of the library: a key or value that failed is answered, never totalled.
[[nodiscard]] bool IsErrorText(const Value& value);

// What the records of one group, seen so far, add up to.
struct GroupAggregate {
  NumberValue total{0.0, 0};
  std::size_t records = 0;
  std::size_t numbers = 0;  // records whose value was numeric; the others count for GroupCount only
  NumberValue least{0.0, 0};
  NumberValue most{0.0, 0};
  std::optional<std::string> firstError;  // the first value of the group that was an error text

  void AddValue(const Value& value);
  [[nodiscard]] Value Answer(GroupFunction function) const;
};

// The walk over records in run order: each record either continues the last record's group or starts its own.
struct GroupWalk {
  std::optional<Value> key;  // the last record's key; none before the first record
  GroupAggregate group;      // the last record's group, up to and including it

  [[nodiscard]] bool Starts(const Value& nextKey) const { return !key || GroupKeyDiffers(nextKey, *key); }
  // `value` is null for a function that reads only keys.
  void Add(Value nextKey, const Value* value);
  // The answer for the last record: its key when that failed, else its group's.
  [[nodiscard]] Value Answer(GroupFunction function) const;
};

}  // namespace corvane
