// The headline rows (HeadlineRows.h) timed: the engine and its lean baseline in alternating batches over the
// cycled records (Interleaved.h), after the row's check; a row that fails its check is skipped with the reason.
// The `ratio` counter (engine / baseline) is the timed figure of bench/headline.py.
#include <benchmark/benchmark.h>

#include <string>

#include "HeadlineRows.h"
#include "Interleaved.h"

namespace corvane::bench {
namespace {

void TimeHeadlineRow(benchmark::State& state, const HeadlineRowKind& kind) {
  const auto row = kind.make();
  if (const std::string why = row->Check(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  // Interleaved.h hands records; the rows take their indexes, which its cycle walks in the same order.
  const std::vector<Value>& records = HeadlineRecords();
  const auto index = [&records](const Value& record) { return static_cast<std::size_t>(&record - records.data()); };
  TimeInterleaved(
      state, records, [&](const Value& record) { row->RunEngine(index(record)); },
      [&](const Value& record) { row->RunBaseline(index(record)); });
}

[[maybe_unused]] const bool kHeadlineRowsRegistered = [] {
  for (const HeadlineRowKind& kind : HeadlineRowKinds()) {
    benchmark::RegisterBenchmark((std::string("BM_Headline_") + kind.name).c_str(),
                                 [&kind](benchmark::State& state) { TimeHeadlineRow(state, kind); });
  }
  return true;
}();

}  // namespace
}  // namespace corvane::bench
