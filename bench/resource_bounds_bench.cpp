// Resource bounds: how the time and the memory of one evaluation grow with the size of the formula text,
// up to formulas of 1 MB that no template holds but that a careless or hostile author could write.
//
// Each iteration evaluates the formula once on a new engine, so every run pays the whole first-evaluation
// cost (scanning, classification, plan building, evaluation) rather than a cache hit. The complexity fit is
// over the formula's length in bytes. The counter `retained_per_byte` is the heap the engine still holds after
// the evaluation (its classification and plan caches) divided by the formula's length. (A peak would need a
// counting allocator, which would slow every other benchmark of this executable.)
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <string>

#include "evaluador/TEvaluadorFormulas.h"

namespace corvane::bench {
namespace {

// Blocks from the heap's arenas and the large ones it maps on their own (a long chain's arrays are those).
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// "1" + "1" + ... : one sum with thousands of parts.
std::string ConcatenationChain(std::size_t bytes) {
  std::string formula = "\"a\"";
  while (formula.size() + 6 <= bytes) formula += " + \"a\"";
  return formula;
}

// ((((...(1)...)))) : far deeper than the engine's nesting limit once the text is a few hundred bytes.
std::string NestedParentheses(std::size_t bytes) {
  const std::size_t depth = (bytes - 1) / 2;
  return std::string(depth, '(') + "1" + std::string(depth, ')');
}

// 1 + (1 + (1 + ...)) : nested groups that each hold a sum, so that every level is classified.
std::string NestedSums(std::size_t bytes) {
  const std::size_t depth = bytes / 6;
  std::string formula;
  formula.reserve(bytes);
  for (std::size_t i = 0; i < depth; ++i) formula += "1 + (";
  formula += "1";
  formula.append(depth, ')');
  return formula;
}

// Max(1, 2, 3, ...) : a library call with thousands of arguments.
std::string ManyArguments(std::size_t bytes) {
  std::string formula = "Max(1";
  for (int i = 2; formula.size() + 8 < bytes; ++i) formula += ", " + std::to_string(i % 100000);
  return formula + ")";
}

// Len("aaaa...") : one long quoted literal.
std::string LongLiteral(std::size_t bytes) { return "Len(\"" + std::string(bytes - 7, 'a') + "\")"; }

// NUM > 1 .AND. NUM > 1 .AND. ... : one condition chain with thousands of parts.
std::string AndChain(std::size_t bytes) {
  std::string formula = "NUM > 1";
  while (formula.size() + 14 <= bytes) formula += " .AND. NUM > 1";
  return formula;
}

// IF(x == 1, 1, IF(x == 1, 1, ...)) : nested calls with conditions, beyond the nesting limit at the large sizes.
std::string NestedIf(std::size_t bytes) {
  const std::size_t depth = bytes / 20;
  std::string formula;
  for (std::size_t i = 0; i < depth; ++i) formula += "IF(NUM == 1, 1, ";
  formula += "0";
  formula.append(depth, ')');
  return formula;
}

// Chains whose operands are not constants: variables, comparisons of two variables, IF calls.
// NUM + NUM + ...
std::string VariableChain(std::size_t bytes) {
  std::string formula = "NUM";
  while (formula.size() + 6 <= bytes) formula += " + NUM";
  return formula;
}

// NUM > IVA .AND. NUM > IVA ...
std::string VariableComparisonChain(std::size_t bytes) {
  std::string formula = "NUM > IVA";
  while (formula.size() + 16 <= bytes) formula += " .AND. NUM > IVA";
  return formula;
}

// IF(NUM > 1, "a", "b") + IF(...) + ...
std::string CallChain(std::size_t bytes) {
  const std::string call = "IF(NUM > 1, \"a\", \"b\")";
  std::string formula = call;
  while (formula.size() + call.size() + 3 <= bytes) formula += " + " + call;
  return formula;
}

// NUM * NUM * ... (no plan: its compiled form)
std::string ProductChain(std::size_t bytes) {
  std::string formula = "NUM";
  while (formula.size() + 6 <= bytes) formula += " * NUM";
  return formula;
}

void EvaluateOnce(benchmark::State& state, const std::function<std::string(std::size_t)>& make) {
  const std::string formula = make(static_cast<std::size_t>(state.range(0)));
  const Value text(formula);
  Value variables = Value::NewHash();
  variables.HashRef()->Set("NUM", Value(20));
  variables.HashRef()->Set("IVA", Value(21));
  std::size_t retained = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto engine = TEvaluadorFormulas::New();
    engine->Create();
    benchmark::DoNotOptimize(engine->EvaluarFormula(text, variables));
    retained = HeapInUse() - before;
  }
  state.SetComplexityN(static_cast<std::int64_t>(formula.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * formula.size()));
  state.counters["retained_per_byte"] = static_cast<double>(retained) / static_cast<double>(formula.size());
}

void BM_Bounds_ConcatenationChain(benchmark::State& state) { EvaluateOnce(state, ConcatenationChain); }
void BM_Bounds_NestedParentheses(benchmark::State& state) { EvaluateOnce(state, NestedParentheses); }
void BM_Bounds_NestedSums(benchmark::State& state) { EvaluateOnce(state, NestedSums); }
void BM_Bounds_ManyArguments(benchmark::State& state) { EvaluateOnce(state, ManyArguments); }
void BM_Bounds_LongLiteral(benchmark::State& state) { EvaluateOnce(state, LongLiteral); }
void BM_Bounds_NestedIf(benchmark::State& state) { EvaluateOnce(state, NestedIf); }
void BM_Bounds_AndChain(benchmark::State& state) { EvaluateOnce(state, AndChain); }

void BM_Bounds_Other_VariableChain(benchmark::State& state) { EvaluateOnce(state, VariableChain); }
void BM_Bounds_Other_VariableComparisonChain(benchmark::State& state) { EvaluateOnce(state, VariableComparisonChain); }
void BM_Bounds_Other_CallChain(benchmark::State& state) { EvaluateOnce(state, CallChain); }
void BM_Bounds_Other_ProductChain(benchmark::State& state) { EvaluateOnce(state, ProductChain); }

// 1 KB to 1 MB by factors of 4.
#define CORVANE_BOUNDS_BENCHMARK(name) \
  BENCHMARK(name)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond)->Complexity()

CORVANE_BOUNDS_BENCHMARK(BM_Bounds_ConcatenationChain);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_NestedParentheses);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_NestedSums);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_ManyArguments);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_LongLiteral);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_NestedIf);
CORVANE_BOUNDS_BENCHMARK(BM_Bounds_AndChain);

// The chains of variables and calls at 64 KB and 1 MB: their retained bytes per byte, beside the rows above.
BENCHMARK(BM_Bounds_Other_VariableChain)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bounds_Other_VariableComparisonChain)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bounds_Other_CallChain)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bounds_Other_ProductChain)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvane::bench
