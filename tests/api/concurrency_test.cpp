// One engine per thread: engines on different threads share nothing that races. Built and run under
// ThreadSanitizer in CI (the "tsan" preset); under the other presets it checks the answers.
//
// Every thread owns its engines and evaluates, record by record, arithmetic, Transform, Date()/Now() on its
// own clock, LoadFile under its own file policy, QR Code and Data Matrix barcodes, a held plan, a simple
// accumulator and the runtime-error path under its own policy. Meanwhile one more thread does what a tool
// or a test does to the process-wide settings: it installs and restores the runtime-error handler and the
// process clock, which no engine with its own settings may feel.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "corvane/corvane.hpp"
#include "evaluador/TEvaluadorFormulas.h"
#include "funciones/TFuncFormulas.h"
#include "platform/RuntimeErrorPolicy.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Action = RuntimeErrorPolicy::Action;

constexpr int kThreads = 4;
constexpr int kRecords = 60;

[[noreturn]] void NeverCalled(const RuntimeError&) { std::abort(); }

struct ThreadOutcome {
  int mismatches = 0;
  std::string firstMismatch;
  void Expect(bool holds, const std::string& what) {
    if (holds) return;
    if (mismatches++ == 0) firstMismatch = what;
  }
};

// The work of one thread on its own engine; `index` makes its clock, its files and its policy its own.
void RunOneEngine(int index, const fs::path& folder, ThreadOutcome& outcome) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  const int day = 10 + index;
  engine->oFuncFormulas->host.clock = [day] { return LocalTime{{2026, 6, day}, 9 * 3'600'000}; };
  engine->oFuncFormulas->host.files = FilePolicy::Beneath(folder.string());
  RuntimeErrorPolicy policy;
  int handled = 0;
  const Action actions[] = {Action::Throw, Action::ErrorValue, Action::Handler};
  policy.action = actions[index % 3];
  policy.handler = [&handled](const RuntimeError&) { ++handled; };

  const Value plan = engine->CompileFormulaPlan("IF(OMEMQUERY.IVA==21,OMEMQUERY.BASE,0)");
  const Value accumulator = engine->CompileSimpleAccumulatorPlan(plan);
  const std::string expectedDate = (day < 10 ? "0" : "") + std::to_string(day) + "/06/26";
  TFuncFormulas reference;  // this thread's own library, for the answers Transform should give
  double planned = 0;
  double accumulated = 0;
  double expected = 0;
  for (int record = 0; record < kRecords; ++record) {
    Value vars = Value::NewHash();
    const double base = record + index * 0.25;
    vars.HashRef()->Set("QTY", Value(record));
    vars.HashRef()->Set("PRICE", Value::Number(1.5, 2));
    vars.HashRef()->Set("OMEMQUERY.IVA", Value(record % 2 == 0 ? 21 : 10));
    vars.HashRef()->Set("OMEMQUERY.BASE", Value::Number(base, 2));
    if (record % 2 == 0) expected += base;

    const auto eval = [&](const char* formula) {
      return EvaluateUnderPolicy(policy, [&] { return engine->EvaluarFormula(formula, vars); });
    };
    outcome.Expect(ValorAString(eval("QTY * PRICE")) == ValorAString(Value::Number(record * 1.5, 2)), "arithmetic");
    outcome.Expect(ValorAString(eval("Transform(QTY * PRICE, \"9,999.99\")")) ==
                       ValorAString(reference.Transform(Value::Number(record * 1.5, 2), "9,999.99")),
                   "Transform");
    outcome.Expect(ValorAString(eval("Date()")) == expectedDate, "Date");
    outcome.Expect(ValorAString(eval("Now()")) == expectedDate, "Now");
    outcome.Expect(ValorAString(eval("LoadFile(\"a.txt\")")) == "thread " + std::to_string(index), "LoadFile");
    outcome.Expect(ValorAString(eval("LoadFile(\"../outside.txt\", \"F\")")) == "F", "confined LoadFile");
    if (record % 10 == 0) {
      outcome.Expect(eval("Barcode(\"corvane \" + Str(QTY), \"QR\")").IsHash(), "QR");
      outcome.Expect(eval("Barcode(\"corvane\", \"DATAMATRIX\")").IsHash(), "Data Matrix");
    }
    const Value viaPlan = engine->EvaluateFormulaPlan(plan, vars);
    if (viaPlan.IsNumber()) planned += viaPlan.Number();
    const bool holds = engine->EvaluateSimpleAccumulatorCondition(accumulator, vars);
    if (holds || !engine->SimpleAccumulatorFalseIsZero(accumulator)) {
      const Value v = engine->EvaluateSimpleAccumulatorValue(accumulator, holds, vars);
      if (v.IsNumber()) accumulated += v.Number();
    }
    // The runtime error under this engine's policy.
    try {
      const Value fault = eval("NULL() > NULL()");
      outcome.Expect(policy.action != Action::Throw && ValorAString(fault) == "[Argument error: >]", "error value");
    } catch (const RuntimeError& error) {
      outcome.Expect(policy.action == Action::Throw && error.Operation() == ">", "thrown");
    }
  }
  outcome.Expect(
      planned == expected && accumulated == expected,
      "totals " + std::to_string(planned) + " " + std::to_string(accumulated) + " " + std::to_string(expected));
  outcome.Expect(handled == (policy.action == Action::Handler ? kRecords : 0), "handler calls");
  engine->End();
}

// The same through the host API: a Record refilled per row, held Formulas, a host function, a Symbol.
void RunOneHostEngine(int index, const fs::path& folder, ThreadOutcome& outcome) {
  Engine engine;
  const int day = 10 + index;
  engine.set_clock([day] { return LocalTime{{2026, 6, day}, 0}; });
  engine.set_files_root(folder.string());
  int handled = 0;
  const Action actions[] = {Action::Handler, Action::ErrorValue, Action::Throw};
  engine.on_runtime_error({actions[index % 3], [&handled](const RuntimeError&) { ++handled; }});
  engine.define("Twice", 1, [](std::span<const Value> a) { return Value::Number(NumberOf(a[0]) * 2); });
  Record row({"QTY", "PRICE"});
  const Formula amount = engine.compile("Twice(QTY * PRICE)");
  const Formula today = engine.compile("DToS(Date()) + LoadFile(\"a.txt\")");
  const Formula fault = engine.compile("NULL() > NULL()");
  const std::string expectedToday = "202606" + std::to_string(day) + "thread " + std::to_string(index);
  int faults = 0;
  for (int record = 0; record < kRecords; ++record) {
    row.set(0, Value(record)).set(1, Value(3));
    outcome.Expect(amount.evaluate(row).value().Number() == record * 6, "host function");
    outcome.Expect(today.evaluate(row).text() == expectedToday, "clock and files");
    try {
      faults += fault.evaluate(row).ok() ? 0 : 1;
    } catch (const RuntimeError&) {
      ++faults;
    }
    if (record % 20 == 0) outcome.Expect(engine.barcode("corvane", "DataMatrix").ok(), "Symbol");
  }
  outcome.Expect(faults == kRecords, "faults");
  outcome.Expect(handled == (actions[index % 3] == Action::Handler ? kRecords : 0), "host handler calls");
}

TEST(Concurrency, OneEnginePerThreadSharesNothing) {
  std::string pattern = (fs::temp_directory_path() / "corvane-threads-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::ofstream(root / "outside.txt") << "outside";
  for (int i = 0; i < kThreads; ++i) {
    fs::create_directories(root / std::to_string(i));
    std::ofstream(root / std::to_string(i) / "a.txt") << "thread " << i;
  }

  std::atomic<bool> done{false};
  // What the tool and the tests do to the process-wide settings, over and over.
  std::thread meddler([&done] {
    while (!done.load()) {
      const RuntimeErrorHandler saved = GetRuntimeErrorHandler();
      SetRuntimeErrorHandler(&NeverCalled);
      {
        ScopedClockOverride clock([] { return LocalTime{{1999, 1, 1}, 0}; });
      }
      SetRuntimeErrorHandler(saved);
      std::this_thread::yield();
    }
  });
  std::vector<ThreadOutcome> outcomes(2 * kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      RunOneEngine(i, root / std::to_string(i), outcomes[i]);
      RunOneHostEngine(i, root / std::to_string(i), outcomes[kThreads + i]);
    });
  }
  for (std::thread& t : threads) t.join();
  done = true;
  meddler.join();
  for (int i = 0; i < 2 * kThreads; ++i) {
    EXPECT_EQ(outcomes[i].mismatches, 0) << "thread " << i % kThreads << ": " << outcomes[i].firstMismatch;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// Host data is shared read-only as it naturally would be: one records array given to engines on several
// threads at once, each summing over it record after record.
TEST(Concurrency, EnginesShareOneRecordsArray) {
  Array records;
  for (int i = 1; i <= 200; ++i) {
    Value record = Value::NewHash();
    record.HashRef()->Set("LINEAS.IMPORTE", Value(i));
    records.push_back(record);
  }
  const Value shared = Value::NewArray(std::move(records));
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        auto engine = TEvaluadorFormulas::New();
        engine->Create();
        Value options = Value::NewHash();
        options.HashRef()->Set("aRegistrosDetalleRuntime", shared);
        engine->SetOpciones(options);
        for (int i = 0; i < 200; i += 17) {
          Value state = TEvaluadorFormulas::EstadoEjecucionPorDefecto();
          state.HashRef()->Set("nIndiceRegistro", Value(i));
          engine->SetEstadoEjecucion(state);
          const Value sum = engine->EvaluarFormula(Value("Sum(LINEAS.IMPORTE)"));
          if (!sum.IsNumber() || sum.Number() != (i + 1) * (i + 2) / 2) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace corvane
