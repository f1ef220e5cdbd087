// Memory of the classification and plan caches when every record brings a new formula text, as when a host
// writes record values into the text ("Name: " + "Smith123"): what one cached formula costs, and what a run
// of many distinct texts leaves on the heap under the default budget.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

std::string RecordText(long long i) { return "\"Name: \" + \"Smith" + std::to_string(i) + "\""; }

// Texts evaluated one after another by one engine; the counters are the heap the run leaves behind (the
// caches' memory, as the engine keeps nothing else per text), its per-text share and the caches' own
// estimate. Arg: the number of texts; the second arg 1 lifts the budget.
void BM_FormulaCache_DistinctTexts(benchmark::State& state) {
  const long long texts = state.range(0);
  const bool unlimited = state.range(1) != 0;
  for (auto _ : state) {
    auto engine = TEvaluadorFormulas::New();
    engine->Create();
    if (unlimited) engine->SetFormulaCacheLimit(FormulaCaches::kUnlimited);
    const std::size_t before = mallinfo2().uordblks;
    for (long long i = 0; i < texts; ++i) benchmark::DoNotOptimize(engine->EvaluarFormula(Value(RecordText(i))));
    const double heap = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    state.counters["heap_MiB"] = heap / (1 << 20);
    state.counters["heap_bytes_per_text"] = heap / static_cast<double>(texts);
    state.counters["estimate_MiB"] = static_cast<double>(engine->FormulaCacheBytes()) / (1 << 20);
    state.counters["cached_plans"] = static_cast<double>(engine->hExecutablePlanCache.size());
  }
}
BENCHMARK(BM_FormulaCache_DistinctTexts)
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::bench
