// The headline rows of BENCHMARKS.md: each is one piece of per-record work done by the engine and by its lean
// baseline (LeanBaselines.h), over the cycled records of RecordFixture.h. The same rows are timed by
// corvane_bench (headline_bench.cpp, engine and baseline in alternating batches) and counted under callgrind
// through corvane_headline_loop (headline_loop.cpp); bench/headline.py runs both and prints the table.
//
// Before either side runs, Check() evaluates both over every cycled record: any error value, or any output that
// differs from the baseline's, is answered as the reason the row must not be measured.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordFixture.h"
#include "value/Value.h"

namespace corvane::bench {

class HeadlineRow {
 public:
  virtual ~HeadlineRow() = default;
  // "" when the row may be measured; otherwise the first error value or difference found, and where.
  [[nodiscard]] virtual std::string Check() = 0;
  // One evaluation of record `index` of the cycle (index < kCycledRecords).
  virtual void RunEngine(std::size_t index) = 0;
  virtual void RunBaseline(std::size_t index) = 0;
};

struct HeadlineRowKind {
  const char* name;    // the row's name in both drivers and in bench/headline.py
  const char* engine;  // what the engine side runs
  const char* baseline;
  std::function<std::unique_ptr<HeadlineRow>()> make;
};

// Every headline row, in the table's order.
const std::vector<HeadlineRowKind>& HeadlineRowKinds();

const std::vector<Value>& HeadlineRecords();

}  // namespace corvane::bench
