// The C API: handles, record loops, every value kind, error values, the runtime error under each policy,
// NULL arguments and handles of the wrong type. Allocation failures are in allocation_failure_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corvane/corvane.h"

namespace {

// Owns the handles of one test; every call is expected to succeed unless a test says otherwise.
struct Handles {
  corvane_engine* engine = nullptr;
  corvane_result* result = nullptr;
  Handles() {
    EXPECT_EQ(corvane_engine_new(&engine), CORVANE_OK);
    EXPECT_EQ(corvane_result_new(&result), CORVANE_OK);
  }
  ~Handles() {
    EXPECT_EQ(corvane_result_free(result), CORVANE_OK);
    EXPECT_EQ(corvane_engine_free(engine), CORVANE_OK);
  }
  corvane_status evaluate(std::string_view formula, const corvane_record* record = nullptr) {
    return corvane_engine_evaluate(engine, formula.data(), formula.size(), record, result);
  }
  std::string text() const {
    const char* p = nullptr;
    std::size_t n = 0;
    EXPECT_EQ(corvane_result_text(result, &p, &n), CORVANE_OK);
    return std::string(p, n);
  }
  std::string error() const {
    const char* p = nullptr;
    std::size_t n = 0;
    EXPECT_EQ(corvane_result_error(result, &p, &n), CORVANE_OK);
    return std::string(p, n);
  }
  corvane_kind kind() const {
    corvane_kind k = CORVANE_OBJECT;
    EXPECT_EQ(corvane_result_kind(result, &k), CORVANE_OK);
    return k;
  }
};

corvane_record* MakeRecord(std::vector<const char*> names) {
  corvane_record* record = nullptr;
  EXPECT_EQ(corvane_record_new(names.data(), nullptr, names.size(), &record), CORVANE_OK);
  return record;
}

TEST(CApi, HeldFormulasOverARecordRefilledByPosition) {
  Handles h;
  corvane_record* row = MakeRecord({"QTY", "PRICE"});
  std::size_t price = 0;
  ASSERT_EQ(corvane_record_index(row, "PRICE", 5, &price), CORVANE_OK);
  EXPECT_EQ(price, 1u);
  EXPECT_EQ(corvane_record_index(row, "NOPE", 4, &price), CORVANE_E_RANGE);
  corvane_formula* amount = nullptr;
  ASSERT_EQ(corvane_engine_compile(h.engine, "QTY * PRICE", 11, &amount), CORVANE_OK);
  double total = 0;
  for (int i = 1; i <= 20; ++i) {
    ASSERT_EQ(corvane_record_set_number(row, 0, i, 0), CORVANE_OK);
    ASSERT_EQ(corvane_record_set_number(row, 1, 2.5, 2), CORVANE_OK);
    ASSERT_EQ(corvane_formula_evaluate(amount, row, h.result), CORVANE_OK);
    double value = 0;
    int decimals = -1;
    ASSERT_EQ(corvane_result_number(h.result, &value, &decimals), CORVANE_OK);
    total += value;
  }
  EXPECT_EQ(total, 525);
  EXPECT_EQ(h.text(), "50");
  EXPECT_EQ(corvane_record_set_number(row, 2, 1, 0), CORVANE_E_RANGE);
  // The formula keeps what it needs of its engine.
  ASSERT_EQ(corvane_engine_free(h.engine), CORVANE_OK);
  h.engine = nullptr;
  ASSERT_EQ(corvane_formula_evaluate(amount, row, h.result), CORVANE_OK);
  EXPECT_EQ(h.text(), "50");
  EXPECT_EQ(corvane_formula_free(amount), CORVANE_OK);
  EXPECT_EQ(corvane_record_free(row), CORVANE_OK);
}

TEST(CApi, EveryKindGoesInThroughARecordAndComesBack) {
  Handles h;
  corvane_record* row = MakeRecord({"X"});
  const auto read = [&](corvane_kind expected) {
    EXPECT_EQ(h.evaluate("X", row), CORVANE_OK);
    EXPECT_EQ(h.kind(), expected);
    return h.text();
  };
  corvane_record_set_nil(row, 0);
  EXPECT_EQ(read(CORVANE_NIL), "");
  corvane_record_set_logical(row, 0, 1);
  EXPECT_EQ(read(CORVANE_LOGICAL), "1");
  int logical = 0;
  EXPECT_EQ(corvane_result_logical(h.result, &logical), CORVANE_OK);
  EXPECT_EQ(logical, 1);
  corvane_record_set_number(row, 0, 12.5, 2);
  EXPECT_EQ(read(CORVANE_NUMBER), "12.50");
  const char with_nul[] = {'a', '\0', 'b'};
  corvane_record_set_text(row, 0, with_nul, 3);
  EXPECT_EQ(read(CORVANE_TEXT), std::string(with_nul, 3));
  EXPECT_EQ(corvane_record_set_date(row, 0, 2026, 2, 30), CORVANE_E_ARGUMENT);
  ASSERT_EQ(corvane_record_set_date(row, 0, 2026, 6, 29), CORVANE_OK);
  EXPECT_EQ(read(CORVANE_DATE), "06/29/26");
  int y = 0, m = 0, d = 0;
  long ms = 0;
  EXPECT_EQ(corvane_result_date(h.result, &y, &m, &d), CORVANE_OK);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20260629);
  EXPECT_EQ(corvane_result_timestamp(h.result, &y, &m, &d, &ms), CORVANE_E_KIND);
  EXPECT_EQ(corvane_record_set_timestamp(row, 0, 2026, 6, 29, 86'400'000L), CORVANE_E_ARGUMENT);
  ASSERT_EQ(corvane_record_set_timestamp(row, 0, 2026, 6, 29, 45'296'789L), CORVANE_OK);
  (void)read(CORVANE_TIMESTAMP);
  EXPECT_EQ(corvane_result_timestamp(h.result, &y, &m, &d, &ms), CORVANE_OK);
  EXPECT_EQ(ms, 45'296'789L);
  EXPECT_EQ(h.evaluate("Barcode(\"12345670\", \"EAN8\")"), CORVANE_OK);
  EXPECT_EQ(h.kind(), CORVANE_HASH);
  double number = 0;
  int decimals = 0;
  EXPECT_EQ(corvane_result_number(h.result, &number, &decimals), CORVANE_E_KIND);
  // Concatenation keeps the NUL byte: lengths, not terminators.
  corvane_record_set_text(row, 0, with_nul, 3);
  EXPECT_EQ(h.evaluate("X + \"!\"", row), CORVANE_OK);
  EXPECT_EQ(h.text(), std::string("a\0b!", 4));
  corvane_record_free(row);
}

// The work limit and a cancellation from another thread reach the running evaluation; each answers its own
// error value.
TEST(CApi, WorkLimitAndCancellation) {
  Handles h;
  std::string formula = "0";
  for (int i = 0; i < 5000; ++i) formula += " + At(\"x\", Str(1, 1000000))";
  ASSERT_EQ(corvane_engine_set_work_limit(h.engine, 10000), CORVANE_OK);
  ASSERT_EQ(h.evaluate(formula), CORVANE_OK);
  EXPECT_TRUE(h.text() == "[Limite de trabajo excedido: " + formula + "]");
  ASSERT_EQ(corvane_engine_set_work_limit(h.engine, 0), CORVANE_OK);
  std::atomic<bool> finished{false};
  std::thread canceller([&] {
    while (!finished) {
      EXPECT_EQ(corvane_engine_cancel(h.engine), CORVANE_OK);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_EQ(h.evaluate(formula), CORVANE_OK);
  finished = true;
  canceller.join();
  EXPECT_TRUE(h.text() == "[Evaluacion cancelada: " + formula + "]");
  EXPECT_EQ(corvane_engine_cancel(nullptr), CORVANE_E_NULL);
}

// A decimal count beyond what any number carries is refused: its text form would run to gigabytes.
TEST(CApi, DecimalCountsAreBounded) {
  Handles h;
  corvane_record* row = MakeRecord({"X"});
  EXPECT_EQ(corvane_record_set_number(row, 0, 1.5, 2000000000), CORVANE_E_ARGUMENT);
  EXPECT_EQ(corvane_engine_set_state_number(h.engine, "nPaginaActual", 13, 1.5, 65537), CORVANE_E_ARGUMENT);
  ASSERT_EQ(corvane_record_set_number(row, 0, 1.5, 65536), CORVANE_OK);
  ASSERT_EQ(h.evaluate("Len(Str(X, 70000, 65536))", row), CORVANE_OK);
  EXPECT_EQ(h.text(), "70000");
  EXPECT_EQ(corvane_record_free(row), CORVANE_OK);
}

TEST(CApi, FormulaFailuresAreResultsWithTheirError) {
  Handles h;
  ASSERT_EQ(h.evaluate("Left(\"abc\", \"x\")"), CORVANE_OK);
  int ok = 1;
  EXPECT_EQ(corvane_result_ok(h.result, &ok), CORVANE_OK);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(h.error(), "[Funcion Left no valida]");
  // The next evaluation reports its own error only.
  ASSERT_EQ(h.evaluate("Left(\"abc\", 2)"), CORVANE_OK);
  EXPECT_EQ(corvane_result_ok(h.result, &ok), CORVANE_OK);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(h.error(), "");
  const char* display = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(corvane_result_display(h.result, &display, &length), CORVANE_OK);
  EXPECT_EQ(std::string(display, length), "ab");
}

struct Calls {
  int count = 0;
  std::string operation;
};

void CountRuntimeError(void* user, const char*, std::size_t, const char* operation, std::size_t length) {
  auto* calls = static_cast<Calls*>(user);
  ++calls->count;
  calls->operation.assign(operation, length);
}

TEST(CApi, TheRuntimeErrorFollowsTheEnginesPolicy) {
  const std::string_view fault = "NULL() > NULL()";
  Handles h;
  // The default: an error value.
  EXPECT_EQ(h.evaluate(fault), CORVANE_OK);
  EXPECT_EQ(h.error(), "[Argument error: >]");
  // A status, with the error kept in the result; the engine goes on.
  ASSERT_EQ(corvane_engine_on_runtime_error(h.engine, CORVANE_RUNTIME_STATUS, nullptr, nullptr), CORVANE_OK);
  corvane_formula* held = nullptr;
  ASSERT_EQ(corvane_engine_compile(h.engine, fault.data(), fault.size(), &held), CORVANE_OK);
  EXPECT_EQ(corvane_formula_evaluate(held, nullptr, h.result), CORVANE_E_RUNTIME);
  EXPECT_EQ(h.error(), "[Argument error: >]");
  EXPECT_EQ(h.evaluate(fault), CORVANE_E_RUNTIME);
  EXPECT_EQ(h.evaluate("1 < 2"), CORVANE_OK);
  EXPECT_EQ(h.text(), "1");
  // A handler told, then the error value.
  Calls calls;
  EXPECT_EQ(corvane_engine_on_runtime_error(h.engine, CORVANE_RUNTIME_HANDLER, nullptr, &calls), CORVANE_E_NULL);
  ASSERT_EQ(corvane_engine_on_runtime_error(h.engine, CORVANE_RUNTIME_HANDLER, CountRuntimeError, &calls), CORVANE_OK);
  EXPECT_EQ(corvane_formula_evaluate(held, nullptr, h.result), CORVANE_OK);
  EXPECT_EQ(calls.count, 1);
  EXPECT_EQ(calls.operation, ">");
  EXPECT_EQ(h.error(), "[Argument error: >]");
  EXPECT_EQ(corvane_engine_on_runtime_error(h.engine, 7, nullptr, nullptr), CORVANE_E_ARGUMENT);
  EXPECT_EQ(corvane_engine_on_runtime_error(h.engine, -1, nullptr, nullptr), CORVANE_E_ARGUMENT);
  corvane_formula_free(held);
}

TEST(CApi, BarcodesAsRowsOfModules) {
  Handles h;
  corvane_symbol* ean = nullptr;
  ASSERT_EQ(corvane_engine_barcode(h.engine, "123456789012", 12, "EAN13", 5, &ean), CORVANE_OK);
  std::size_t width = 0, height = 0;
  ASSERT_EQ(corvane_symbol_size(ean, &width, &height), CORVANE_OK);
  EXPECT_EQ(width, 95u);
  EXPECT_EQ(height, 1u);
  const unsigned char* row = nullptr;
  ASSERT_EQ(corvane_symbol_row(ean, 0, &row), CORVANE_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 3), std::string("\1\0\1", 3));  // start guard
  EXPECT_EQ(corvane_symbol_row(ean, 1, &row), CORVANE_E_RANGE);
  const char* text = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(corvane_symbol_text(ean, &text, &length), CORVANE_OK);
  EXPECT_EQ(std::string(text, length), "1234567890128");
  int left = 0, right = 0, top = 0, bottom = 0;
  ASSERT_EQ(corvane_symbol_quiet_zones(ean, &left, &right, &top, &bottom), CORVANE_OK);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, 7);

  corvane_symbol* qr = nullptr;
  ASSERT_EQ(corvane_engine_barcode(h.engine, "corvane", 7, "QR", 2, &qr), CORVANE_OK);
  ASSERT_EQ(corvane_symbol_size(qr, &width, &height), CORVANE_OK);
  EXPECT_EQ(width, 21u);
  EXPECT_EQ(height, 21u);
  ASSERT_EQ(corvane_symbol_type(qr, &text, &length), CORVANE_OK);
  EXPECT_EQ(std::string(text, length), "QR");

  corvane_symbol* refused = nullptr;
  ASSERT_EQ(corvane_engine_barcode(h.engine, "12AB", 4, "EAN13", 5, &refused), CORVANE_OK);
  ASSERT_EQ(corvane_symbol_error(refused, &text, &length), CORVANE_OK);
  EXPECT_GT(length, 0u);
  ASSERT_EQ(corvane_symbol_size(refused, &width, &height), CORVANE_OK);
  EXPECT_EQ(width * height, 0u);
  for (corvane_symbol* s : {ean, qr, refused}) EXPECT_EQ(corvane_symbol_free(s), CORVANE_OK);
}

TEST(CApi, NullArgumentsAndForeignHandlesAreRefused) {
  Handles h;
  corvane_record* row = MakeRecord({"X"});
  corvane_formula* formula = nullptr;
  ASSERT_EQ(corvane_engine_compile(h.engine, "X", 1, &formula), CORVANE_OK);
  // Handles of another type, and memory that holds no handle.
  auto* formula_as_engine = reinterpret_cast<corvane_engine*>(formula);
  auto* engine_as_record = reinterpret_cast<corvane_record*>(h.engine);
  auto* record_as_result = reinterpret_cast<corvane_result*>(row);
  alignas(16) unsigned char zeros[256] = {};
  auto* no_formula = reinterpret_cast<corvane_formula*>(zeros);
  const char* text = nullptr;
  std::size_t length = 0;
  corvane_formula* unused = nullptr;
  const struct {
    const char* call;
    corvane_status status;
    corvane_status expected;
  } rows[] = {
      {"engine_new(NULL)", corvane_engine_new(nullptr), CORVANE_E_NULL},
      {"compile on a formula", corvane_engine_compile(formula_as_engine, "1", 1, &unused), CORVANE_E_HANDLE},
      {"compile NULL text", corvane_engine_compile(h.engine, nullptr, 3, &unused), CORVANE_E_NULL},
      {"compile NULL out", corvane_engine_compile(h.engine, "1", 1, nullptr), CORVANE_E_NULL},
      {"evaluate NULL formula", corvane_formula_evaluate(nullptr, row, h.result), CORVANE_E_NULL},
      {"evaluate zeroed formula", corvane_formula_evaluate(no_formula, row, h.result), CORVANE_E_HANDLE},
      {"evaluate into a record", corvane_formula_evaluate(formula, row, record_as_result), CORVANE_E_HANDLE},
      {"evaluate an engine as record", corvane_formula_evaluate(formula, engine_as_record, h.result), CORVANE_E_HANDLE},
      {"engine evaluate NULL result", corvane_engine_evaluate(h.engine, "1", 1, nullptr, nullptr), CORVANE_E_NULL},
      {"record set on an engine", corvane_record_set_number(engine_as_record, 0, 1, 0), CORVANE_E_HANDLE},
      {"record NULL names", corvane_record_new(nullptr, nullptr, 2, nullptr), CORVANE_E_NULL},
      {"record set NULL text", corvane_record_set_text(row, 0, nullptr, 2), CORVANE_E_NULL},
      {"result text NULL out", corvane_result_text(h.result, nullptr, &length), CORVANE_E_NULL},
      {"result error of a record", corvane_result_error(record_as_result, &text, &length), CORVANE_E_HANDLE},
      {"barcode NULL content", corvane_engine_barcode(h.engine, nullptr, 1, "QR", 2, nullptr), CORVANE_E_NULL},
      {"free a formula as engine", corvane_engine_free(formula_as_engine), CORVANE_E_HANDLE},
      {"free zeroed memory", corvane_formula_free(no_formula), CORVANE_E_HANDLE},
      {"free NULL", corvane_record_free(nullptr), CORVANE_OK},
      {"files root that is no folder", corvane_engine_set_files_root(h.engine, "/nonexistent-corvane", 20),
       CORVANE_E_SYSTEM},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.call);
    EXPECT_EQ(r.status, r.expected) << corvane_status_text(r.status);
  }
  EXPECT_EQ(unused, nullptr);  // out-parameters untouched on failure
  // A NULL text of length 0 is the empty text.
  EXPECT_EQ(corvane_record_set_text(row, 0, nullptr, 0), CORVANE_OK);
  EXPECT_EQ(std::strcmp(corvane_status_text(CORVANE_E_NOMEM), "out of memory"), 0);
  corvane_formula_free(formula);
  corvane_record_free(row);
}

}  // namespace

namespace {

// The likely mistakes of a formula reach C as the C++ check gives them, with the sample's names judged.
TEST(CApi, CheckListsTheEnginesDiagnostics) {
  Handles h;
  const std::string text = "IF(QTTY = 10, Redondear(PRICE, 2), 0)";
  corvane_formula* formula = nullptr;
  ASSERT_EQ(corvane_engine_compile(h.engine, text.data(), text.size(), &formula), CORVANE_OK);
  const char* names[] = {"QTY", "PRICE"};
  corvane_record* sample = nullptr;
  ASSERT_EQ(corvane_record_new(names, nullptr, 2, &sample), CORVANE_OK);

  corvane_check* check = nullptr;
  ASSERT_EQ(corvane_formula_check(formula, sample, &check), CORVANE_OK);
  std::size_t count = 0;
  ASSERT_EQ(corvane_check_count(check, &count), CORVANE_OK);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < count; ++i) {
    corvane_diagnostic d{};
    ASSERT_EQ(corvane_check_diagnostic(check, i, &d), CORVANE_OK);
    found.push_back(std::string(d.code, d.code_length) + " " + std::to_string(d.line) + ":" + std::to_string(d.column) +
                    " " + std::string(d.token, d.token_length) + " " + (d.is_error != 0 ? "error" : "warning") + " " +
                    std::string(d.error_text, d.error_text_length));
    EXPECT_GT(d.message_length, 0u);
  }
  EXPECT_EQ(found, (std::vector<std::string>{
                       "single-equals 1:9 = error [Expresion no valida: QTTY = 10]",
                       "unknown-function 1:15 Redondear error [Funcion no implementada: REDONDEAR]",
                   }));
  corvane_diagnostic d{};
  EXPECT_EQ(corvane_check_diagnostic(check, count, &d), CORVANE_E_RANGE);
  EXPECT_EQ(corvane_check_diagnostic(check, 0, nullptr), CORVANE_E_NULL);
  EXPECT_EQ(corvane_check_count(reinterpret_cast<const corvane_check*>(sample), &count), CORVANE_E_HANDLE);
  EXPECT_EQ(corvane_check_free(check), CORVANE_OK);

  // Without a sample, names are not judged: a misspelt name is no finding.
  const std::string named = "QTTY * 2";
  corvane_formula* plain = nullptr;
  ASSERT_EQ(corvane_engine_compile(h.engine, named.data(), named.size(), &plain), CORVANE_OK);
  ASSERT_EQ(corvane_formula_check(plain, nullptr, &check), CORVANE_OK);
  ASSERT_EQ(corvane_check_count(check, &count), CORVANE_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(corvane_check_free(check), CORVANE_OK);
  ASSERT_EQ(corvane_formula_check(plain, sample, &check), CORVANE_OK);
  ASSERT_EQ(corvane_check_count(check, &count), CORVANE_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(corvane_check_free(check), CORVANE_OK);
  EXPECT_EQ(corvane_formula_check(plain, sample, nullptr), CORVANE_E_NULL);

  EXPECT_EQ(corvane_formula_free(plain), CORVANE_OK);
  EXPECT_EQ(corvane_record_free(sample), CORVANE_OK);
  EXPECT_EQ(corvane_formula_free(formula), CORVANE_OK);
}

}  // namespace
