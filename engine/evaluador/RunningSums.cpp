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
  if (!Unchanged()) return std::nullopt;
  // Where the current variables name what a record lacked, the definition would read them instead.
  for (const std::string& name : total.missedNames) {
    if (HashLookup(*variables.IfHash(), name) != nullptr) return std::nullopt;
  }
  if (total.lastError) engine_.cLastError = *total.lastError;
  return WholeToInteger(total.total);
}

bool RunningSums::SameRun(const ArrayPtr& records) const {
  return recordsAddress_ == records.get() && !records_.expired() && library_ == engine_.oFuncFormulas.get() &&
         constants_ == engine_.hConstantes.get() && plansEnabled_ == engine_.plansEnabled_ && Unchanged();
}

void RunningSums::StartRun(const ArrayPtr& records) {
  totals_.clear();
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

// One record's share, computed from the record alone on trial. The trial records its error (if any) for the
// total instead of leaving it as the last error, and a runtime error during it is caught: the definition's
// evaluation, with the current variables under the record, is the one that may raise it for real.
RunningSums::Share RunningSums::AddShare(std::string_view expression, ExpressionTotal& total, const Value& element) {
  const Hash* record = element.IfHash();
  if (record == nullptr) {
    ++total.counted;  // the definition skips what is not a hash
    return Share::Added;
  }
  if (!WatchRecord(*record)) return Share::ByDefinition;

  const std::string lastErrorBefore = engine_.cLastError;
  const std::uint64_t errorsBefore = engine_.errorsMade_;
  const std::uint64_t contextBefore = engine_.contextReads_;
  const std::uint64_t cutsBefore = engine_.depthLimitHits_;
  const TFuncFormulas* library = engine_.oFuncFormulas.get();
  const std::uint64_t outsideBefore = library != nullptr ? library->OutsideReads() : 0;
  ++sharesEvaluated_;
  Value result;
  std::vector<std::string> missed;
  bool tooManyMissed = false;
  try {
    ScopedRuntimeErrorCapture capture;
    KeyMissRecorder recorder(*record);
    TEvaluadorFormulas::AnotherRecordScope anotherRecord(engine_);
    result = engine_.EvaluateFormulaText(expression, element);
    missed = recorder.missed();
    tooManyMissed = recorder.overflowed();
  } catch (const RuntimeError&) {
    engine_.cLastError = lastErrorBefore;
    return Share::NotNow;
  }
  std::optional<std::string> error;
  if (engine_.errorsMade_ != errorsBefore) error = engine_.cLastError;
  engine_.cLastError = lastErrorBefore;

  const bool readOnlyTheRecord = engine_.contextReads_ == contextBefore && engine_.depthLimitHits_ == cutsBefore &&
                                 (library == nullptr || library->OutsideReads() == outsideBefore) && !tooManyMissed;
  if (!readOnlyTheRecord) return Share::ByDefinition;
  for (std::string& name : missed) {
    if (std::find(total.missedNames.begin(), total.missedNames.end(), name) != total.missedNames.end()) continue;
    if (total.missedNames.size() >= KeyMissRecorder::kMaxKeys) return Share::ByDefinition;
    total.missedNames.push_back(std::move(name));
  }
  AddNumericShare(total.total, result);
  if (error) total.lastError = std::move(error);
  ++total.counted;
  total.depth = std::min(total.depth, engine_.depth_);
  return Share::Added;
}

}  // namespace corvane
