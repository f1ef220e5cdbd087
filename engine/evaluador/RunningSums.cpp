#include "evaluador/RunningSums.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeError.h"

namespace corvane {

std::size_t RecordsSummed(std::size_t records, double currentIndex) {
  if (currentIndex < 0) return records;
  // Compared as doubles: an index past any integer type still counts every record.
  if (currentIndex + 1 >= static_cast<double>(records)) return records;
  return static_cast<std::size_t>(currentIndex) + 1;
}

void AddNumericShare(NumberValue& total, const Value& result) {
  if (!EsNumerico(result)) return;
  const NumberValue reading = NumericReading(result);
  total.value += reading.value;
  total.decimals = std::max(total.decimals, reading.decimals);
}

std::optional<Value> RunningSums::Total(std::string_view expression, const ArrayPtr& records, std::size_t count,
                                        const Value& variables) {
  if (!SameRun(records)) StartRun(records);
  if (unwatchable_) return std::nullopt;
  ExpressionTotal& total = TotalFor(expression);
  if (total.byDefinition) return std::nullopt;
  // The record index moved backwards (a second pass over the run): count again from the first record.
  if (count < total.counted) total = ExpressionTotal{};
  if (total.counted == 0) total.depth = engine_.depth_;
  // A share computed at some nesting depth would be cut off the same way at any shallower one, not deeper.
  if (engine_.depth_ > total.depth) return std::nullopt;

  const Array& elements = *records;
  while (total.counted < count) {
    switch (AddShare(expression, total, elements[total.counted])) {
      case Share::Added: break;
      case Share::ByDefinition: total.byDefinition = true; return std::nullopt;
      case Share::NotNow: return std::nullopt;
    }
  }
  if (!Unchanged() || !Answerable(total, variables)) return std::nullopt;
  if (total.lastError) engine_.cLastError = *total.lastError;
  return WholeToInteger(total.total);
}

bool RunningSums::SameRun(const ArrayPtr& records) const {
  return recordsAddress_ == records.get() && !records_.expired() && library_ == engine_.oFuncFormulas.get() &&
         constants_ == engine_.hConstantes.get() && plansEnabled_ == engine_.plansEnabled_ && Unchanged();
}

void RunningSums::StartRun(const ArrayPtr& records) {
  totals_.clear();
  groups_.clear();
  records_ = records;
  recordsAddress_ = records.get();
  library_ = engine_.oFuncFormulas.get();
  constants_ = engine_.hConstantes.get();
  plansEnabled_ = engine_.plansEnabled_;
  flag_ = std::make_shared<ChangeFlag>();
  flag_->growing = records.get();
  foreignFlags_.clear();
  unwatchable_ = !Watch(*records) || (constants_ != nullptr && !Watch(*constants_));
}

bool RunningSums::Unchanged() const {
  if (flag_ == nullptr || flag_->raised) return false;
  return std::none_of(foreignFlags_.begin(), foreignFlags_.end(), [](const ChangeFlagPtr& f) { return f->raised; });
}

RunningSums::ExpressionTotal& RunningSums::TotalFor(std::string_view expression) {
  if (auto found = totals_.find(expression); found != totals_.end()) return found->second;
  if (totals_.size() >= kMaxExpressions) totals_.clear();
  return totals_.emplace(std::string(expression), ExpressionTotal{}).first->second;
}

// A container carries one watcher. A free one, or one already raised (its run has noticed and moved on), takes
// this run's flag; one held by another live run is relied upon as well, up to a few.
template <typename Container>
bool RunningSums::Watch(const Container& container) {
  // Engines on other threads may watch the same host data (one records array given to several): the
  // container's one watcher slot is read and set under a lock of the whole process.
  static std::mutex watchers;
  const std::lock_guard<std::mutex> lock(watchers);
  const ChangeFlagPtr current = container.watcher();
  if (current == flag_) return true;
  if (current == nullptr || current->raised) {
    container.set_watcher(flag_);
    return true;
  }
  if (std::find(foreignFlags_.begin(), foreignFlags_.end(), current) != foreignFlags_.end()) return true;
  if (foreignFlags_.size() >= kMaxForeignFlags) return false;
  foreignFlags_.push_back(current);
  return true;
}

// The record and every array or hash inside it: a share may read into them (Len of an array). Objects have
// no watcher, so a record holding one cannot be trusted later.
bool RunningSums::WatchRecord(const Hash& record) {
  if (!Watch(record)) return false;
  const auto isContainer = [](const Hash::Entry& entry) {
    return entry.second.IsHash() || entry.second.IsArray() || entry.second.IsObject();
  };
  if (std::none_of(record.begin(), record.end(), isContainer)) return true;  // a flat record, the usual one
  std::vector<const Value*> pending;
  for (const auto& entry : record) pending.push_back(&entry.second);
  std::size_t budget = kMaxNestedWatched;
  while (!pending.empty()) {
    const Value& value = *pending.back();
    pending.pop_back();
    if (value.IsObject()) return false;
    if (const Hash* hash = value.IfHash()) {
      if (budget-- == 0 || !Watch(*hash)) return false;
      for (const auto& entry : *hash) pending.push_back(&entry.second);
    } else if (const Array* array = value.IfArray()) {
      if (budget-- == 0 || !Watch(*array)) return false;
      for (const Value& element : *array) pending.push_back(&element);
    }
  }
  return true;
}

// One record's share, computed from the record alone on trial.
RunningSums::Share RunningSums::AddShare(std::string_view expression, ExpressionTotal& total, const Value& element) {
  const Hash* record = element.IfHash();
  if (record == nullptr) {
    ++total.counted;  // the definition skips what is not a hash
    return Share::Added;
  }
  if (!WatchRecord(*record)) return Share::ByDefinition;
  ++sharesEvaluated_;
  Trial trial = TryRecord(expression, *record, element, total);
  if (trial.share != Share::Added) return trial.share;
  AddNumericShare(total.total, trial.result);
  if (trial.error) total.lastError = std::move(trial.error);
  ++total.counted;
  return Share::Added;
}

// The trial records its error (if any) for the caller instead of leaving it as the last error, and a runtime
// error during it is caught: the definition's evaluation, with the current variables under the record, is the
// one that may raise it for real. An evaluation stopped by the work limit or a cancellation proves nothing.
RunningSums::Trial RunningSums::TryRecord(std::string_view expression, const Hash& record, const Value& element,
                                          Trust& trust) {
  Trial trial;
  const std::string lastErrorBefore = engine_.cLastError;
  const std::uint64_t errorsBefore = engine_.errorsMade_;
  const std::uint64_t contextBefore = engine_.contextReads_;
  const std::uint64_t cutsBefore = engine_.depthLimitHits_;
  const TFuncFormulas* library = engine_.oFuncFormulas.get();
  const std::uint64_t outsideBefore = library != nullptr ? library->OutsideReads() : 0;
  std::vector<std::string> missed;
  bool tooManyMissed = false;
  try {
    ScopedRuntimeErrorCapture capture;
    KeyMissRecorder recorder(record);
    TEvaluadorFormulas::AnotherRecordScope anotherRecord(engine_);
    trial.result = engine_.EvaluateFormulaText(expression, element);
    missed = recorder.missed();
    tooManyMissed = recorder.overflowed();
  } catch (const RuntimeError&) {
    engine_.cLastError = lastErrorBefore;
    trial.share = Share::NotNow;
    return trial;
  }
  if (engine_.errorsMade_ != errorsBefore) trial.error = engine_.cLastError;
  engine_.cLastError = lastErrorBefore;
  if (engine_.stop_ != TEvaluadorFormulas::WorkStop::None) {
    trial.share = Share::NotNow;
    return trial;
  }

  const bool readOnlyTheRecord = engine_.contextReads_ == contextBefore && engine_.depthLimitHits_ == cutsBefore &&
                                 (library == nullptr || library->OutsideReads() == outsideBefore) && !tooManyMissed;
  if (!readOnlyTheRecord) {
    trial.share = Share::ByDefinition;
    return trial;
  }
  for (std::string& name : missed) {
    if (std::find(trust.missedNames.begin(), trust.missedNames.end(), name) != trust.missedNames.end()) continue;
    if (trust.missedNames.size() >= KeyMissRecorder::kMaxKeys) {
      trial.share = Share::ByDefinition;
      return trial;
    }
    trust.missedNames.push_back(std::move(name));
  }
  trust.depth = std::min(trust.depth, engine_.depth_);
  return trial;
}

// Where the current variables name what a record lacked, the definition would read them instead.
bool RunningSums::Answerable(const Trust& trust, const Value& variables) const {
  return std::none_of(trust.missedNames.begin(), trust.missedNames.end(),
                      [&](const std::string& name) { return HashLookup(*variables.IfHash(), name) != nullptr; });
}

std::optional<Value> RunningSums::Group(GroupFunction function, std::string_view expression, std::string_view key,
                                        const ArrayPtr& records, std::size_t count, const Value& variables) {
  if (!SameRun(records)) StartRun(records);
  if (unwatchable_) return std::nullopt;
  GroupRun& run = GroupFor(expression, key);
  if (run.byDefinition) return std::nullopt;
  // The record index moved backwards (a second pass, or records printed out of order): walk again from the first.
  if (count < run.counted) run = GroupRun{};
  if (run.counted == 0) run.depth = engine_.depth_;
  if (engine_.depth_ > run.depth) return std::nullopt;
  if (!WalkGroup(run, function, expression, key, *records, count)) return std::nullopt;
  if (!Unchanged() || !Answerable(run, variables)) return std::nullopt;
  return (function == GroupFunction::Total && run.whole ? *run.whole : run.walk).Answer(function);
}

RunningSums::GroupRun& RunningSums::GroupFor(std::string_view expression, std::string_view key) {
  // The expression's length first, so that no other pair of texts makes the same name.
  std::string name = std::to_string(expression.size()) + ':';
  name.append(expression).append(key);
  if (auto found = groups_.find(name); found != groups_.end()) return found->second;
  if (groups_.size() >= kMaxExpressions) groups_.clear();
  return groups_.emplace(std::move(name), GroupRun{}).first->second;
}

RunningSums::GroupStep RunningSums::TryGroupRecord(GroupRun& run, bool readsValues, std::string_view expression,
                                                   std::string_view key, const Value& element) {
  GroupStep step;
  const Hash* record = element.IfHash();
  if (record == nullptr) return step;  // the walk skips what is not a record
  if (!WatchRecord(*record)) {
    step.share = Share::ByDefinition;
    return step;
  }
  ++groupRecordsEvaluated_;
  Trial keyTrial = TryRecord(key, *record, element, run);
  if (keyTrial.share != Share::Added) {
    step.share = keyTrial.share;
    return step;
  }
  if (readsValues) {
    Trial valueTrial = TryRecord(expression, *record, element, run);
    if (valueTrial.share != Share::Added) {
      step.share = valueTrial.share;
      return step;
    }
    step.value = std::move(valueTrial.result);
  }
  step.key = std::move(keyTrial.result);
  return step;
}

bool RunningSums::WalkGroup(GroupRun& run, GroupFunction function, std::string_view expression, std::string_view key,
                            const Array& elements, std::size_t count) {
  const bool readsValues = ReadsValues(function);
  const auto tried = [&](const GroupStep& step) {
    if (step.share == Share::ByDefinition) run.byDefinition = true;
    return step.share == Share::Added;
  };
  while (run.counted < count) {
    GroupStep step = TryGroupRecord(run, readsValues, expression, key, elements[run.counted]);
    if (!tried(step)) return false;
    if (step.key) {
      if (run.walk.Starts(*step.key)) run.whole.reset();
      run.walk.Add(std::move(*step.key), readsValues ? &step.value : nullptr);
    }
    ++run.counted;
  }
  if (function != GroupFunction::Total || !run.walk.key) return true;
  if (run.whole && (!run.wholeReachedEnd || run.wholeEnd == elements.size())) return true;
  // Read on from where the whole group was last read to, once per group; records appended since continue it.
  GroupWalk whole = run.whole ? *run.whole : run.walk;
  std::size_t next = run.whole ? run.wholeEnd : run.counted;
  bool groupEnded = false;
  for (; next < elements.size() && !groupEnded; ++next) {
    GroupStep step = TryGroupRecord(run, readsValues, expression, key, elements[next]);
    if (!tried(step)) return false;
    if (!step.key) continue;
    groupEnded = whole.Starts(*step.key);
    if (!groupEnded) whole.Add(std::move(*step.key), readsValues ? &step.value : nullptr);
  }
  run.whole = std::move(whole);
  run.wholeEnd = next;
  run.wholeReachedEnd = !groupEnded;
  return true;
}

}  // namespace corvane
