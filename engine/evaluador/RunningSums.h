// Sum over a whole report run in linear time.
//
// By its definition, Sum(expression) at record i evaluates the expression afresh for each detail record up to
// and including i, so a run of n records costs about n²/2 evaluations: 10,000 records take seconds, a million
// days. Most sums add up a field, or a computation on fields, of each record (Sum(AMOUNT), Sum(QTY*PRICE)).
// Such a record's share is the same at every later record, so the total can be carried forward and each record
// evaluated once per run. RunningSums keeps, per expression, the total over the records counted so far.
//
// A share is carried forward only while it provably equals what the definition would compute again:
//  - It was computed from the record alone, and each name it looked up was found in the record under exactly
//    that name; the definition writes the record's entries over the current variables under their own names,
//    so it finds the same values. A name the record lacked is kept, and the share serves only a call whose
//    current variables lack that name as well (then they could not have answered it either).
//  - Nothing else was read: no engine-internal function (the page, the state, the neighbours, Sum itself), no
//    formula variable (its value hangs on the caches and the recursion guard), no clock or file, and no part
//    of the evaluation was cut off by the nesting bound.
//  - The records are the same: the same array, no change to it or to any record read since (each carries a
//    ChangeFlag), the same library and constants. A record holding an object value cannot be watched.
// Anything else gives no total, and the caller takes the definition (SumByDefinition). A record index that moved
// backwards recounts from the first record. The last error is left as the definition leaves it: the last error
// made by the last record whose evaluation made one.
//
// The totals per group (GroupTotals.h) are carried the same way: each record's key and value are evaluated once
// per run on the same trial, and the group walk goes on from where the last call left it. GroupTotal reads on
// to the end of the current group once per group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "evaluador/GroupTotals.h"
#include "value/Value.h"

namespace corvane {

class TEvaluadorFormulas;
class TFuncFormulas;

// How many detail records a running sum adds up: those up to and including the current record, and all of
// them when there is no current record or it lies beyond the end.
[[nodiscard]] std::size_t RecordsSummed(std::size_t records, double currentIndex);
// Adds a result to a running total when it is numeric, rounded to its own decimal count as its text form shows
// it; error values and other texts add nothing.
void AddNumericShare(NumberValue& total, const Value& result);

class RunningSums {
 public:
  explicit RunningSums(TEvaluadorFormulas& engine) : engine_(engine) {}

  // The sum of `expression` over the first `count` elements of `records` for these current variables, or
  // nothing when it cannot be shown to be the definition's.
  [[nodiscard]] std::optional<Value> Total(std::string_view expression, const ArrayPtr& records, std::size_t count,
                                           const Value& variables);
  // The answer of a total per group over `records` when the current record is element `count` - 1, or nothing
  // when it cannot be shown to be the definition's (GroupByDefinition). A failed key or value is answered as
  // its error text; the last error is left alone.
  [[nodiscard]] std::optional<Value> Group(GroupFunction function, std::string_view expression, std::string_view key,
                                           const ArrayPtr& records, std::size_t count, const Value& variables);
  // Record shares evaluated so far, for tests and tools.
  [[nodiscard]] std::uint64_t SharesEvaluated() const { return sharesEvaluated_; }
  // Records whose group key (and value) were evaluated so far, for tests and tools.
  [[nodiscard]] std::uint64_t GroupRecordsEvaluated() const { return groupRecordsEvaluated_; }

  // Distinct expressions kept at once; a template has a handful, a host that writes values into its Sum
  // texts would otherwise grow this without end.
  static constexpr std::size_t kMaxExpressions = 256;
  // Containers below one record (values that are arrays or hashes) watched at most.
  static constexpr std::size_t kMaxNestedWatched = 64;
  // Other runs' flags relied upon at once (another engine summing over the same records).
  static constexpr std::size_t kMaxForeignFlags = 8;

 private:
  // What the answers carried for one expression were computed under.
  struct Trust {
    std::vector<std::string> missedNames;  // names some record lacked: the current variables must lack them too
    int depth = 0;                         // the shallowest nesting the shares were computed at
    bool byDefinition = false;             // a share read more than its record: always the definition
  };
  struct ExpressionTotal : Trust {
    std::size_t counted = 0;  // records added so far, from the first
    NumberValue total{0.0, 0};
    std::optional<std::string> lastError;  // the last error made while counting them
  };
  struct GroupRun : Trust {
    std::size_t counted = 0;  // elements walked so far, from the first
    GroupWalk walk;
    std::optional<GroupWalk> whole;  // the walk read on to the end of the last record's group, once asked for
    std::size_t wholeEnd = 0;        // the element after the last one read for it
    bool wholeReachedEnd = false;    // it ended with the array: records appended since may continue it
  };
  enum class Share { Added, ByDefinition, NotNow };
  struct Trial {
    Share share = Share::Added;
    Value result;
    std::optional<std::string> error;  // the last error the evaluation made, if it made one
  };
  // One record's key and value on trial; no key for an element that is not a record.
  struct GroupStep {
    Share share = Share::Added;
    std::optional<Value> key;
    Value value;
  };

  bool SameRun(const ArrayPtr& records) const;
  void StartRun(const ArrayPtr& records);
  ExpressionTotal& TotalFor(std::string_view expression);
  Share AddShare(std::string_view expression, ExpressionTotal& total, const Value& element);
  // An evaluation of `expression` for `record` alone; the last error is left as it was.
  Trial TryRecord(std::string_view expression, const Hash& record, const Value& element, Trust& trust);
  [[nodiscard]] bool Answerable(const Trust& trust, const Value& variables) const;
  GroupRun& GroupFor(std::string_view expression, std::string_view key);
  GroupStep TryGroupRecord(GroupRun& run, bool readsValues, std::string_view expression, std::string_view key,
                           const Value& element);
  // Walks the records up to element `count` - 1, and for a whole group on to its end; false when it stopped.
  bool WalkGroup(GroupRun& run, GroupFunction function, std::string_view expression, std::string_view key,
                 const Array& elements, std::size_t count);
  // Makes a change of the container lower this run's trust; false when that cannot be arranged.
  template <typename Container>
  bool Watch(const Container& container);
  bool WatchRecord(const Hash& record);
  [[nodiscard]] bool Unchanged() const;

  TEvaluadorFormulas& engine_;
  // The run the totals belong to and what they were computed with.
  std::weak_ptr<Array> records_;
  const Array* recordsAddress_ = nullptr;
  const TFuncFormulas* library_ = nullptr;
  const Hash* constants_ = nullptr;
  bool plansEnabled_ = true;
  ChangeFlagPtr flag_;                       // raised by a change of the array or of a record read
  std::vector<ChangeFlagPtr> foreignFlags_;  // other watchers' flags on containers this run relies on
  bool unwatchable_ = false;                 // a container could not be watched: every total by definition
  std::unordered_map<std::string, ExpressionTotal, TextHash, std::equal_to<>> totals_;
  std::unordered_map<std::string, GroupRun, TextHash, std::equal_to<>> groups_;  // by value expression and key
  std::uint64_t sharesEvaluated_ = 0;
  std::uint64_t groupRecordsEvaluated_ = 0;
};

}  // namespace corvane
