// Two ways of doing the same per-record work timed in alternating batches within one benchmark, so that both
// meet the machine in the same state. On a shared virtual machine the rows of a run drift by up to half from
// one row to the next (frequency, neighbours), which swings a ratio of two rows timed a second or a minute
// apart; batches a millisecond apart see the same machine, and the ratio of their summed times is steady.
//
// Each iteration runs the whole record cycle through the engine and the same records through the baseline,
// alternating which side goes first so that neither always finds the records warm. A batch is as long as a
// separate row's pass over the records, so each side runs as hot as in its own row (shorter batches favour
// the engine: 16 records gave TOTAL*2-1 a tenth less). The counters are each side's time per record and the
// ratio of the two (engine / baseline).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "RecordFixture.h"
#include "value/Value.h"

namespace corvane::bench {

inline constexpr std::size_t kInterleavedBatch = kCycledRecords;

template <typename Engine, typename Baseline>
void TimeInterleaved(benchmark::State& state, const std::vector<Value>& records, Engine engine, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  Clock::duration engineTime{};
  Clock::duration baselineTime{};
  const std::size_t mask = records.size() - 1;  // a power of two
  std::size_t next = 0;
  bool engineFirst = true;
  const auto batch = [&](auto& side, Clock::duration& total) {
    const Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < kInterleavedBatch; ++k) side(records[(next + k) & mask]);
    total += Clock::now() - start;
  };
  for (auto _ : state) {
    if (engineFirst) {
      batch(engine, engineTime);
      batch(baseline, baselineTime);
    } else {
      batch(baseline, baselineTime);
      batch(engine, engineTime);
    }
    engineFirst = !engineFirst;
    next += kInterleavedBatch;
  }
  const double perRecord = static_cast<double>(state.iterations()) * kInterleavedBatch;
  const auto nanoseconds = [](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
  state.counters["engine_ns"] = nanoseconds(engineTime) / perRecord;
  state.counters["baseline_ns"] = nanoseconds(baselineTime) / perRecord;
  state.counters["ratio"] = nanoseconds(engineTime) / nanoseconds(baselineTime);
}

}  // namespace corvane::bench
