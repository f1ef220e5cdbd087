// Runs one side of one headline row (HeadlineRows.h) a given number of times over the cycled records, for
// instruction counts: bench/headline.py runs it twice under callgrind with different counts and divides the
// difference of the two counts by the difference in evaluations, so set-up and the row's checks drop out.
//
//   corvane_headline_loop --list                    the rows: name, engine side, baseline side (tab-separated)
//   corvane_headline_loop ROW engine|baseline EVALUATIONS
//
// Every run first checks the row (no error value, outputs equal to the baseline's) and exits 1 if it fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HeadlineRows.h"

namespace {

using corvane::bench::HeadlineRowKind;
using corvane::bench::HeadlineRowKinds;

int List() {
  for (const HeadlineRowKind& kind : HeadlineRowKinds())
    std::printf("%s\t%s\t%s\n", kind.name, kind.engine, kind.baseline);
  return 0;
}

const HeadlineRowKind* FindKind(const char* name) {
  for (const HeadlineRowKind& kind : HeadlineRowKinds()) {
    if (std::strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s --list | ROW engine|baseline EVALUATIONS\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return List();
  if (argc != 4) return Usage(argv[0]);
  const HeadlineRowKind* kind = FindKind(argv[1]);
  const bool engine = std::strcmp(argv[2], "engine") == 0;
  if (kind == nullptr || (!engine && std::strcmp(argv[2], "baseline") != 0)) return Usage(argv[0]);
  const long evaluations = std::atol(argv[3]);
  const auto row = kind->make();
  if (const std::string why = row->Check(); !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", kind->name, why.c_str());
    return 1;
  }
  for (long i = 0; i < evaluations; ++i) {
    const auto index = static_cast<std::size_t>(i) & (corvane::bench::kCycledRecords - 1);
    if (engine) {
      row->RunEngine(index);
    } else {
      row->RunBaseline(index);
    }
  }
  return 0;
}
