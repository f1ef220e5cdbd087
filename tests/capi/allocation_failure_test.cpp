// Allocation failures through the C API: this program replaces operator new so that a chosen allocation
// fails, and runs each entry point with the failure placed at every allocation it makes in turn. Every run
// must answer CORVANE_E_NOMEM (or succeed once the failure falls past its last allocation) and leave the
// handles it was given usable; the sanitizer build checks that nothing leaks on the way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "corvane/corvane.h"

// The replacements below pair malloc with free; GCC sees them inlined into std::allocator and takes the pair
// for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Allocations left before the one that fails; negative: none fails.
long g_allocations_before_failure = -1;
}  // namespace

// Out of line: inlined into a caller, gcc sees free() on memory from operator new and warns of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_allocations_before_failure == 0) {
    g_allocations_before_failure = -1;  // one failure per run: the unwinding code may allocate again
    throw std::bad_alloc();
  }
  if (g_allocations_before_failure > 0) --g_allocations_before_failure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs `call` with the failure at its first, second, ... allocation until a run makes them all; answers how
// many runs failed for want of memory.
int FailEachAllocation(const std::function<corvane_status()>& call) {
  for (int n = 0; n < 100'000; ++n) {
    g_allocations_before_failure = n;
    const corvane_status status = call();
    const bool failed = g_allocations_before_failure == -1 && status != CORVANE_OK;
    g_allocations_before_failure = -1;
    if (status == CORVANE_OK) return n;
    EXPECT_TRUE(failed);
    EXPECT_EQ(status, CORVANE_E_NOMEM) << "at allocation " << n;
    if (status != CORVANE_E_NOMEM) return n;
  }
  ADD_FAILURE() << "no run succeeded";
  return 0;
}

TEST(CApiAllocationFailure, EveryEntryPointAnswersNoMemory) {
  corvane_engine* engine = nullptr;
  EXPECT_GT(FailEachAllocation([&] { return corvane_engine_new(&engine); }), 10);
  ASSERT_NE(engine, nullptr);

  const char* names[] = {"NAME", "QTY"};
  corvane_record* row = nullptr;
  EXPECT_GT(FailEachAllocation([&] { return corvane_record_new(names, nullptr, 2, &row); }), 0);
  ASSERT_NE(row, nullptr);
  const std::string long_name(200, 'n');
  EXPECT_GT(FailEachAllocation([&] { return corvane_record_set_text(row, 0, long_name.data(), long_name.size()); }), 0);

  const std::string text = "Upper(NAME) + \"/\" + Str(QTY, 6)";
  corvane_formula* formula = nullptr;
  EXPECT_GT(FailEachAllocation([&] { return corvane_engine_compile(engine, text.data(), text.size(), &formula); }), 0);
  ASSERT_NE(formula, nullptr);

  corvane_result* result = nullptr;
  EXPECT_GT(FailEachAllocation([&] { return corvane_result_new(&result); }), 0);
  corvane_record_set_number(row, 1, 7, 0);
  EXPECT_GT(FailEachAllocation([&] { return corvane_formula_evaluate(formula, row, result); }), 0);
  const char* out = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(corvane_result_text(result, &out, &length), CORVANE_OK);
  EXPECT_EQ(std::string(out, length), std::string(200, 'N') + "/     7");

  const std::string fresh = "Left(NAME, 3) + \"!\"";
  EXPECT_GT(
      FailEachAllocation([&] { return corvane_engine_evaluate(engine, fresh.data(), fresh.size(), row, result); }), 0);
  ASSERT_EQ(corvane_result_text(result, &out, &length), CORVANE_OK);
  EXPECT_EQ(std::string(out, length), "nnn!");

  corvane_symbol* qr = nullptr;
  EXPECT_GT(FailEachAllocation([&] { return corvane_engine_barcode(engine, "corvane", 7, "QR", 2, &qr); }), 0);
  std::size_t width = 0, height = 0;
  ASSERT_EQ(corvane_symbol_size(qr, &width, &height), CORVANE_OK);
  EXPECT_EQ(width, 21u);

  // After all of it the engine still evaluates.
  ASSERT_EQ(corvane_engine_evaluate(engine, "1 + 1", 5, nullptr, result), CORVANE_OK);
  ASSERT_EQ(corvane_result_text(result, &out, &length), CORVANE_OK);
  EXPECT_EQ(std::string(out, length), "2");
  corvane_symbol_free(qr);
  corvane_result_free(result);
  corvane_formula_free(formula);
  corvane_record_free(row);
  corvane_engine_free(engine);
}

}  // namespace
