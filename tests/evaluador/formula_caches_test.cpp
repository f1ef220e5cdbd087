// The classification and plan caches keep to their byte budget: distinct formula texts by the million stay
// under it, a formula used for every record survives a flood of one-off texts, and eviction, even in the
// middle of an evaluation that floods the caches itself, changes no result.
#include <gtest/gtest.h>
#include <malloc.h>

#include <span>
#include <string>
#include <vector>

#include "evaluador/TEvaluadorFormulas.h"
#include "formula_test_support.h"
#include "funciones/TFuncFormulas.h"

namespace corvane {
namespace {

using testing::SameValue;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::shared_ptr<TEvaluadorFormulas> MakeEngine(std::size_t limit) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create().SetFormulaCacheLimit(limit);
  return engine;
}

// The largest estimate of a single entry among the small formulas below: an addition may leave the caches
// above the limit by the entry just added, never by more.
constexpr std::size_t kOneEntrySlack = 8 * 1024;

TEST(FormulaCaches, LimitSetterAndByteGetter) {
  auto engine = TEvaluadorFormulas::New();
  EXPECT_EQ(engine->FormulaCacheLimit(), FormulaCaches::kDefaultLimit);
  EXPECT_EQ(engine->FormulaCacheBytes(), 0u);

  engine->Create();
  for (int i = 0; i < 200; ++i) engine->EvaluarFormula(Value("\"n\" + \"" + std::to_string(i) + "\""));
  const std::size_t used = engine->FormulaCacheBytes();
  EXPECT_GT(used, 200u * 500);  // a few hundred bytes at least per formula, its parts and its plan
  EXPECT_EQ(engine->hExecutablePlanCache.size(), 200u);

  // Lowering the limit evicts at once; the setter chains like the others.
  TEvaluadorFormulas& same = engine->SetFormulaCacheLimit(used / 4).ClearResolvedVariableCache();
  EXPECT_EQ(&same, engine.get());
  EXPECT_LE(engine->FormulaCacheBytes(), used / 4);
  EXPECT_LT(engine->hExecutablePlanCache.size(), 200u);

  engine->SetFormulaCacheLimit(0);
  EXPECT_EQ(engine->FormulaCacheBytes(), 0u);
  EXPECT_TRUE(engine->hFormulaPlanCache.empty());
  EXPECT_TRUE(engine->hExecutablePlanCache.empty());

  // End empties the caches but keeps the limit; Init restores the default.
  engine->SetFormulaCacheLimit(1 << 20);
  engine->EvaluarFormula(Value("1 + 2"));
  EXPECT_GT(engine->FormulaCacheBytes(), 0u);
  engine->End();
  EXPECT_EQ(engine->FormulaCacheBytes(), 0u);
  EXPECT_EQ(engine->FormulaCacheLimit(), 1u << 20);
  engine->Init();
  EXPECT_EQ(engine->FormulaCacheLimit(), FormulaCaches::kDefaultLimit);
}

// A host that writes record values into formula texts: every record brings a new text. Under the sanitizers
// every allocation costs tens of times more, so they run a fiftieth of the texts, still hundreds of times
// the number the budget can hold.
TEST(FormulaCaches, AMillionDistinctTextsStayUnderTheBound) {
  constexpr std::size_t kLimit = 256 * 1024;
  const int count = kSanitized ? 20'000 : 1'000'000;
  auto engine = MakeEngine(kLimit);
  const Value vars = testing::Vars({{"N", Value("Name: ")}});
  const auto heapNow = [] { return static_cast<long long>(mallinfo2().uordblks); };
  const long long heapBefore = heapNow();
  std::size_t peak = 0;
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    const Value result = engine->EvaluarFormula(Value("N + \"" + id + "\""), vars);
    if (i % 997 == 0) {
      ASSERT_TRUE(SameValue(Value("Name: " + id), result));
      peak = std::max(peak, engine->FormulaCacheBytes());
    }
  }
  EXPECT_LE(peak, kLimit + kOneEntrySlack);
  EXPECT_LE(engine->FormulaCacheBytes(), kLimit + kOneEntrySlack);
  EXPECT_LT(engine->hExecutablePlanCache.size(), 2'000u);
  // The heap itself stays near the bound (the sanitizer's allocator keeps its own books).
  if (!kSanitized) {
    EXPECT_LT(heapNow() - heapBefore, static_cast<long long>(kLimit + kLimit / 4));
  }
}

// The estimate charged for the entries follows what the heap really hands out for them.
TEST(FormulaCaches, EstimatedBytesFollowTheHeap) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
  auto engine = MakeEngine(FormulaCaches::kUnlimited);
  const std::vector<std::string> shapes = {
      "\"Name: \" + \"@\"",
      "IF(TOTAL > @, \"VIP\", \"Normal\")",
      "Left(CLIENTE, @) + Str(TOTAL * 2)",
      "IF(A == 1 .AND. B != \"@\", Upper(\"x\" + C), IF(D, E, 0))",
      "TOTAL - @ + 1",
  };
  constexpr int kPerShape = 2000;
  std::vector<std::string> texts;
  for (const std::string& shape : shapes) {
    for (int i = 0; i < kPerShape; ++i) {
      std::string text = shape;
      text.replace(text.find('@'), 1, std::to_string(i + 1000));
      texts.push_back(std::move(text));
    }
  }
  const std::size_t heapBefore = mallinfo2().uordblks;
  const std::size_t cacheBefore = engine->FormulaCacheBytes();
  for (const std::string& text : texts) engine->CompileFormulaPlan(Value(text));
  const double heap = static_cast<double>(mallinfo2().uordblks - heapBefore);
  const double estimate = static_cast<double>(engine->FormulaCacheBytes() - cacheBefore);
  const double perText = estimate / static_cast<double>(texts.size());
  RecordProperty("estimated_bytes_per_text", std::to_string(perText));
  RecordProperty("heap_bytes_per_text", std::to_string(heap / static_cast<double>(texts.size())));
  EXPECT_GT(estimate, 0.8 * heap);
  EXPECT_LT(estimate, 1.25 * heap);

  // Forgetting everything gives the memory back.
  engine->SetFormulaCacheLimit(0);
  EXPECT_LT(static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore), 0.05 * heap);
}

TEST(FormulaCaches, AFormulaUsedForEveryRecordSurvivesAFloodOfOneOffTexts) {
  auto engine = MakeEngine(64 * 1024);
  const std::string hot = "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)";
  const Value held = engine->CompileFormulaPlan(Value(hot));
  Value record = testing::Vars({{"OMEMQUERY.iva", Value(21)}, {"OMEMQUERY.base", Value::Number(125.5, 2)}});
  int evicted = 0;
  for (int i = 0; i < 20'000; ++i) {
    ASSERT_TRUE(SameValue(Value::Number(125.5, 2), engine->EvaluarFormula(Value(hot), record)));
    engine->EvaluarFormula(Value("\"Cliente \" + \"" + std::to_string(i) + "\""), record);
    engine->EvaluarFormula(Value("Upper(\"" + std::to_string(i) + "\")"), record);
    if (!engine->hExecutablePlanCache.contains(hot)) ++evicted;
  }
  EXPECT_EQ(evicted, 0);
  // Never rebuilt: the cache still answers the very plan compiled before the flood.
  EXPECT_EQ(engine->CompileFormulaPlan(Value(hot)).HashRef(), held.HashRef());
  EXPECT_LE(engine->FormulaCacheBytes(), 64u * 1024 + kOneEntrySlack);
}

// Formulas of every road: plans, walks of arithmetic and nested groups, nested IFs, engine functions that
// evaluate their argument texts, formula variables whose formulas are all different texts, errors.
struct Fixture {
  Value vars;
  std::vector<std::string> formulas;
};

Fixture MixedFormulas() {
  Fixture f;
  f.vars = testing::Vars({{"TOTAL", Value::Number(1234.56, 2)},
                          {"CLIENTE", Value("Dulces Tarvino")},
                          {"IVA", Value(21)},
                          {"BASE", Value::Number(125.5, 2)},
                          {"N", Value(7)}});
  Hash& vars = *f.vars.HashRef();
  // VAR.F0 .. VAR.F39: each a distinct text, some referring to the next, so resolving one floods the caches.
  for (int i = 0; i < 40; ++i) {
    const std::string k = std::to_string(i);
    const std::string next = i + 1 < 40 ? "VAR.F" + std::to_string(i + 1) : "0";
    const std::string text = i % 3 == 0   ? "(N * " + k + ") - (" + next + ")"
                             : i % 3 == 1 ? "IF(N > " + k + ", \"v" + k + "\", " + next + ")"
                                          : next + " + " + k;
    vars.Set("VAR.F" + std::to_string(i), Value(text));
  }
  std::string sumOfAll = "VAR.F0";
  for (int i = 1; i < 40; ++i) sumOfAll += " + Str(VAR.F" + std::to_string(i) + ")";
  std::string nested = "0";
  for (int i = 0; i < 30; ++i) {
    nested = "IF(N == " + std::to_string(i) + ", \"d" + std::to_string(i) + "\", " + nested + ")";
  }
  std::string groups = "N";
  for (int i = 0; i < 30; ++i) groups = "((" + groups + ") - " + std::to_string(i) + ")";
  f.formulas = {
      "IF(TOTAL > 1000, \"VIP\", \"Normal\")",
      "\"Cliente: \" + CLIENTE",
      "TOTAL - 234.56",
      "2*3/2 + N",
      "IF(IVA==21,BASE,0)",
      "Len(CLIENTE) > 0 .AND. TOTAL > 1000",
      "not empty(CLIENTE)",
      "Transform(TOTAL, \"@E 999,999.99\")",
      "Page() + 1",
      "IF(Page() == 1, VAR.F1, \"no\")",
      "Previous(VAR.F5)",
      "Sum(VAR.F2)",
      sumOfAll,
      "(VAR.F0) - (VAR.F3) - (VAR.F6)",
      nested,
      groups,
      "NoSuchFunction(1)",
      "MISSING + 1",
      "@isNulo",
      "a = b",
  };
  return f;
}

struct Outcome {
  Value value;
  std::string lastError;
};

std::vector<Outcome> RunAll(TEvaluadorFormulas& engine, const Fixture& f, const std::vector<Value>& heldPlans) {
  std::vector<Outcome> outcomes;
  for (int record = 0; record < 3; ++record) {
    Value vars = HashMerge(f.vars, testing::Vars({{"N", Value(record * 4 + 1)}}));
    engine.ClearResolvedVariableCache();
    for (const std::string& formula : f.formulas) {
      engine.ResetLastError();
      Value value = engine.EvaluarFormula(Value(formula), vars);
      outcomes.push_back({std::move(value), engine.GetLastError()});
    }
    for (const Value& plan : heldPlans) {
      engine.ResetLastError();
      Value value = engine.EvaluateFormulaPlan(plan, vars);
      outcomes.push_back({std::move(value), engine.GetLastError()});
    }
  }
  return outcomes;
}

TEST(FormulaCaches, EvictionChangesNoResult) {
  const Fixture f = MixedFormulas();
  std::vector<std::vector<Outcome>> runs;
  for (const std::size_t limit : {FormulaCaches::kUnlimited, std::size_t{0}, std::size_t{2000}, std::size_t{20000}}) {
    SCOPED_TRACE(limit);
    auto engine = MakeEngine(limit);
    // Plans held by report code across the whole run, their cache entries evicted many times over.
    std::vector<Value> held;
    for (const std::string& formula : f.formulas) {
      if (Value plan = engine->CompileFormulaPlan(Value(formula)); plan.IsHash()) held.push_back(plan);
    }
    ASSERT_GE(held.size(), 8u);
    runs.push_back(RunAll(*engine, f, held));
    if (limit != FormulaCaches::kUnlimited) {
      EXPECT_LE(engine->FormulaCacheBytes(), limit + 64 * 1024);
    }
  }
  for (std::size_t run = 1; run < runs.size(); ++run) {
    ASSERT_EQ(runs[run].size(), runs[0].size());
    for (std::size_t k = 0; k < runs[0].size(); ++k) {
      SCOPED_TRACE("run " + std::to_string(run) + ", outcome " + std::to_string(k));
      EXPECT_TRUE(SameValue(runs[0][k].value, runs[run][k].value));
      EXPECT_EQ(runs[0][k].lastError, runs[run][k].lastError);
    }
  }
}

// The plan entries of recent formulas are found again by where the caller's text lies; a text rewritten in
// place, with the same length at the same address, must still be read as what it now says.
TEST(FormulaCaches, AFormulaRewrittenInPlaceIsReadAfresh) {
  auto engine = MakeEngine(FormulaCaches::kUnlimited);
  Value vars = Value::NewHash();
  vars.HashRef()->Set("TOTAL", Value(10));
  vars.HashRef()->Set("COUNT", Value(3));
  Value formula("TOTAL + 1");
  std::string& text = formula.MutableText();
  const char* const at = text.data();
  const std::vector<std::pair<std::string, std::string>> rewrites = {
      {"TOTAL + 1", "11"}, {"COUNT + 1", "4"}, {"TOTAL * 2", "20"}, {"TOTAL + 1", "11"}, {"Str(COUNT)", "         3"}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& [formulaText, expected] : rewrites) {
      text.assign(formulaText);
      ASSERT_EQ(text.data(), at);  // the same storage: only the bytes differ
      EXPECT_EQ(ValorAString(engine->EvaluarFormula(formula, vars)), expected) << formulaText;
    }
  }
}

// A plan held by report code stays whole after its entry is gone and the same text is planned again.
TEST(FormulaCaches, AHeldPlanOutlivesItsEntryAndItsEngine) {
  const std::string formula = "IF(TOTAL > 1, \"big\" + Str(TOTAL), Page())";
  const Value vars = testing::Vars({{"TOTAL", Value(5)}});
  const Value expected = MakeEngine(FormulaCaches::kUnlimited)->EvaluarFormula(Value(formula), vars);
  Value plan;
  {
    auto engine = MakeEngine(0);
    plan = engine->CompileFormulaPlan(Value(formula));
    ASSERT_TRUE(plan.IsHash());
    for (int i = 0; i < 100; ++i) engine->EvaluarFormula(Value("\"x\" + \"" + std::to_string(i) + "\""));
    EXPECT_FALSE(engine->hExecutablePlanCache.contains(formula));
    EXPECT_TRUE(SameValue(expected, engine->EvaluateFormulaPlan(plan, vars)));
    EXPECT_TRUE(SameValue(expected, engine->EvaluarFormula(Value(formula), vars)));  // planned afresh
  }
  // Engine gone: only the plan's own tree is left to release, which must not reach back into the engine.
  plan = Value();
}

// A host function may evaluate formulas of its own and shrink the caches while the formula that called it is
// still running: the running formula's entry goes, and what is left of its evaluation must still run on the
// form it started with (the sanitizer build reads any form freed too early).
TEST(FormulaCaches, AFormulaWhoseEntryGoesMidEvaluationRunsToTheEnd) {
  auto engine = MakeEngine(FormulaCaches::kUnlimited);
  TEvaluadorFormulas* const host = engine.get();
  engine->oFuncFormulas->DefineHostFunction("Flush", 1, [host](std::span<const Value> args) {
    host->SetFormulaCacheLimit(0);
    for (int i = 0; i < 4; ++i) host->EvaluarFormula(Value("\"x\" + \"" + std::to_string(i) + "\""));
    host->SetFormulaCacheLimit(FormulaCaches::kUnlimited);
    return args[0];
  });
  const Value vars = testing::Vars({{"TOTAL", Value(5)}, {"CLIENTE", Value("Ana")}});
  const struct {
    const char* formula;
    const char* expected;
  } rows[] = {
      {"Flush(TOTAL) * 2 - 1 - Len(CLIENTE)", "6"},              // without plan: operands after the call
      {"Flush(TOTAL) + Len(CLIENTE) + 1", "9"},                  // a plan
      {"IF(Flush(TOTAL) > 1, CLIENTE + \"!\", \"-\")", "Ana!"},  // a plan that goes on to a branch
  };
  for (int round = 0; round < 3; ++round) {  // first evaluation (form built) and later ones (form cached)
    for (const auto& row : rows) {
      SCOPED_TRACE(row.formula);
      EXPECT_EQ(ValorAString(engine->EvaluarFormula(Value(row.formula), vars)), row.expected);
    }
  }
}

// Only forms still running outlive their entries: a host function that floods the caches from inside a
// formula leaves the heap near the budget, not one form per text it evaluated.
TEST(FormulaCaches, AFloodInsideAFormulaStaysUnderTheBound) {
  constexpr std::size_t kLimit = 64 * 1024;
  const int count = kSanitized ? 2'000 : 50'000;
  auto engine = MakeEngine(kLimit);
  TEvaluadorFormulas* const host = engine.get();
  const auto heapNow = [] { return static_cast<long long>(mallinfo2().uordblks); };
  long long growth = 0;
  engine->oFuncFormulas->DefineHostFunction("Flood", 1, [&](std::span<const Value> args) {
    const Value vars = testing::Vars({{"N", Value("Name: ")}});
    const long long before = heapNow();
    for (int i = 0; i < count; ++i) host->EvaluarFormula(Value("N + \"" + std::to_string(i) + "\""), vars);
    growth = heapNow() - before;
    return args[0];
  });
  EXPECT_EQ(ValorAString(engine->EvaluarFormula(Value("Flood(2) * 3 + 1"))), "7");
  if (!kSanitized) {
    EXPECT_LT(growth, static_cast<long long>(kLimit + kLimit / 4));
  }
}

}  // namespace
}  // namespace corvane
