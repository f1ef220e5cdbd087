// Evaluating a held plan or an accumulator per record must not touch the heap beyond the value it answers:
// no formula text, no copies of variable values, no number formatted to be read back. The global allocation
// functions of this test program count calls so that the hot paths can be checked directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "report_test_support.h"

namespace {
std::size_t g_allocations = 0;
}  // namespace

// Out of line: inlined into a caller, gcc sees free() on memory from operator new and warns of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms too (std::stable_sort's buffer): every allocation of the program must pair with the
// deletes below.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace corvane {
namespace {

using reporttest::Vars;

template <typename Work>
std::size_t AllocationsOf(Work&& work) {
  work();  // the first round may size reusable buffers
  const std::size_t before = g_allocations;
  for (int i = 0; i < 100; ++i) work();
  return g_allocations - before;
}

Value Record() {
  Value record = Vars({{"OMEMQUERY.iva", Value(21)},
                       {"OMEMQUERY.rec", Value("S")},
                       {"OMEMQUERY.base", Value::Number(125.5, 2)},
                       {"OMEMQUERY.descripcion", Value("Una descripcion bastante larga del articulo")},
                       {"OMEMQUERY.cantidad", Value::Number(2.125, 3)}});
  // Past a dozen entries the hash keeps an index, as a real record does.
  for (int i = 0; i < 20; ++i) record.HashRef()->Set("OMEMQUERY.campo" + std::to_string(i), Value(i));
  return record;
}

TEST(PlanAllocations, HeldPlansAllocateNothingBeyondTheirResult) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value record = Record();
  for (const char* formula : {
           "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)",
           R"(IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec=="S",OMEMQUERY.base,0))",
           "IF(omemquery.IVA >= 21 .OR. NOT OMEMQUERY.cantidad > 2, OMEMQUERY.cantidad + OMEMQUERY.base, 0)",
           "OMEMQUERY.descripcion == OMEMQUERY.descripcion",
           "OMEMQUERY.campo7 + OMEMQUERY.campo19 + 1.25",
           "IF(OMEMQUERY.cantidad, OMEMQUERY.iva, 1)",
       }) {
    SCOPED_TRACE(formula);
    const Value plan = engine->CompileFormulaPlan(Value(formula));
    ASSERT_TRUE(plan.IsHash());
    EXPECT_EQ(AllocationsOf([&] { (void)engine->EvaluateFormulaPlan(plan, record); }), 0u);
  }
  // A text result is the one allocation; the variable's text is not copied on the way.
  const Value text = engine->CompileFormulaPlan(Value("IF(OMEMQUERY.iva==21,OMEMQUERY.descripcion,\"\")"));
  EXPECT_EQ(AllocationsOf([&] { (void)engine->EvaluateFormulaPlan(text, record); }), 100u);
  // A library call reuses its argument buffer; only the function's own result is new.
  const Value call = engine->CompileFormulaPlan(Value("Left(OMEMQUERY.descripcion, 30)"));
  EXPECT_EQ(AllocationsOf([&] { (void)engine->EvaluateFormulaPlan(call, record); }), 100u);
}

// The per-record road of report code that keeps only formula texts: the plan is found in the cache by a view
// of the stripped text, so neither the text nor the plan is copied on the way.
TEST(PlanAllocations, EvaluarFormulaOfACachedPlanAllocatesNothingBeyondItsResult) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value record = Record();
  for (const char* formula : {
           "IF(OMEMQUERY.iva==21,OMEMQUERY.base,0)",
           "  ((IF(omemquery.IVA >= 21 .OR. NOT OMEMQUERY.cantidad > 2, OMEMQUERY.cantidad + OMEMQUERY.base, 0)))  ",
           "OMEMQUERY.campo7 + OMEMQUERY.campo19 + 1.25",
           "(OMEMQUERY.descripcion == OMEMQUERY.descripcion)",
       }) {
    SCOPED_TRACE(formula);
    const Value text(formula);
    ASSERT_TRUE(engine->CompileFormulaPlan(text).IsHash());
    EXPECT_EQ(AllocationsOf([&] { (void)engine->EvaluarFormula(text, record); }), 0u);
  }
}

// Formulas without a plan run their compiled form, found beside the plan entry: arithmetic on numbers and a
// choice between numbers allocate nothing, as a plan would not.
TEST(PlanAllocations, CompiledFormsWithoutPlanAllocateNothingBeyondTheirResult) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const Value record = Record();
  for (const char* formula : {
           "OMEMQUERY.base*2-1",
           "OMEMQUERY.cantidad*OMEMQUERY.base*(1+OMEMQUERY.iva/100)",
           "IF(OMEMQUERY.iva==21,OMEMQUERY.base*2,0)",
           "(OMEMQUERY.campo3 - OMEMQUERY.campo1) / 2 + OMEMQUERY.campo19",
       }) {
    SCOPED_TRACE(formula);
    const Value text(formula);
    ASSERT_TRUE(engine->CompileFormulaPlan(text).IsNil());
    EXPECT_EQ(AllocationsOf([&] { (void)engine->EvaluarFormula(text, record); }), 0u);
  }
}

// A name written in another letter case than the record's key is normalised on the stack.
TEST(PlanAllocations, ForgivingHashLookupsAllocateNothing) {
  const Value record = Record();
  const Hash& hash = *record.HashRef();
  EXPECT_EQ(AllocationsOf([&] {
              (void)HashLookup(hash, " omemquery.IVA ");
              (void)HashLookup(hash, "OMEMQUERY.CAMPO19");
              (void)HashLookup(hash, "omemquery.missing");
            }),
            0u);
}

TEST(PlanAllocations, AccumulatorsAllocateNothing) {
  auto engine = TEvaluadorFormulas::New();
  const Value record = Record();
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(engine->CompileFormulaPlan(
      Value(R"(IF(OMEMQUERY.iva==21 .AND. OMEMQUERY.rec=="S" .AND. omemquery.CANTIDAD > 2,OMEMQUERY.base,0))")));
  ASSERT_TRUE(accumulator.IsArray());
  EXPECT_EQ(AllocationsOf([&] {
              const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, record);
              (void)engine->EvaluateSimpleAccumulatorValue(accumulator, holds, record);
            }),
            0u);
}

}  // namespace
}  // namespace corvane
