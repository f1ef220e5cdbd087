// Formulas cannot ask for unbounded memory: a concatenation longer than the text limit is an error value,
// through the direct walk and through a compiled plan alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "evaluador/Routes.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "support/value_assertions.h"
#include "value/Limits.h"

namespace corvane {
namespace {

// Forty formula variables, each concatenating the previous one twice, would build a text of 2^40 bytes.
Value DoublingVariables(int count) {
  Value vars = Value::NewHash();
  vars.HashRef()->Set("VAR.V0", Value("\"" + std::string(1024, 'x') + "\""));
  for (int i = 1; i < count; ++i) {
    const std::string previous = "VAR.V" + std::to_string(i - 1);
    vars.HashRef()->Set("VAR.V" + std::to_string(i), Value(previous + "+" + previous));
  }
  return vars;
}

TEST(ResourceBounds, DoublingConcatenationStopsAtTheTextLimit) {
  const Value vars = DoublingVariables(40);
  for (const bool withPlans : {true, false}) {
    SCOPED_TRACE(withPlans ? "plan" : "walk");
    auto engine = TEvaluadorFormulas::New();
    engine->Create();
    const Value result = withPlans ? engine->EvaluarFormula(Value("VAR.V39"), vars)
                                   : EngineRoutes::EvaluateWithoutPlans(*engine, Value("VAR.V39"), vars);
    ASSERT_TRUE(result.IsText());
    EXPECT_EQ(result.Text().front(), '[');
    EXPECT_EQ(engine->GetLastError().rfind("[Expresion no valida: ", 0), 0u);
    // Just below the limit the concatenation is built whole.
    engine->ClearResolvedVariableCache();
    const Value below = engine->EvaluarFormula(Value("VAR.V14"), vars);  // 1024 * 2^14 = 16 MiB exactly
    ASSERT_TRUE(below.IsText());
    EXPECT_EQ(below.Text().size(), kMaxTextBytes);
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

using testing::SameValue;

// Each evaluation may do a bounded amount of work; past it, the whole formula answers the work-limit error
// value, recorded as the last error, and the next evaluation starts with its whole limit again.
TEST(WorkLimit, StopsTheEvaluationAndAnswersItsOwnErrorValue) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  engine->SetWorkLimit(100'000);
  // 200 searches of a text of 1 MB: about 3 million units.
  std::string formula = "Len(Str(1, 1000000))";
  for (int i = 0; i < 200; ++i) formula += " + At(\"x\", Str(1, 1000000))";
  for (const bool withPlans : {true, false}) {
    SCOPED_TRACE(withPlans ? "plan" : "walk");
    engine->ResetLastError();
    const Value stopped = withPlans ? engine->EvaluarFormula(Value(formula))
                                    : EngineRoutes::EvaluateWithoutPlans(*engine, Value(formula));
    ASSERT_TRUE(stopped.IsText());
    EXPECT_TRUE(stopped.Text() == "[Limite de trabajo excedido: " + formula + "]") << stopped.Text().substr(0, 60);
    EXPECT_TRUE(engine->GetLastError() == stopped.Text());
    EXPECT_TRUE(SameValue(Value(1000000), engine->EvaluarFormula(Value("Len(Str(1, 1000000))"))));
  }
  engine->SetWorkLimit(TEvaluadorFormulas::kUnlimitedWork);
  EXPECT_TRUE(SameValue(Value(1000000), engine->EvaluarFormula(Value(formula))));
}

// A cancellation (here asked for by the host's interrupt check, as Python's Ctrl-C is) stops the evaluation
// running at the time, and only that one.
TEST(WorkLimit, AnInterruptCancelsTheRunningEvaluation) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  int checks = 0;
  engine->SetInterruptCheck([&] { return ++checks == 3; });
  std::string formula = "0";
  for (int i = 0; i < 100; ++i) formula += " + At(\"x\", Str(1, 1000000))";
  const Value cancelled = engine->EvaluarFormula(Value(formula));
  EXPECT_TRUE(cancelled.IsText() && cancelled.Text() == "[Evaluacion cancelada: " + formula + "]");
  EXPECT_TRUE(SameValue(Value(0), engine->EvaluarFormula(Value(formula))));
}

// Cancel is safe from another thread; with no evaluation running it does nothing.
TEST(WorkLimit, CancelFromAnotherThread) {
  auto engine = TEvaluadorFormulas::New();
  engine->Create();
  engine->Cancel();
  EXPECT_TRUE(SameValue(Value(2), engine->EvaluarFormula(Value("1 + 1"))));
  engine->SetWorkLimit(TEvaluadorFormulas::kUnlimitedWork);
  std::atomic<bool> finished{false};
  std::thread canceller([&] {
    while (!finished) {
      engine->Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Long for practical purposes: a thousand searches of texts of 1 MB, each built first.
  std::string formula = "0";
  for (int i = 0; i < 1000; ++i) formula += " + At(\"x\", Str(1, 1000000))";
  const Value result = engine->EvaluarFormula(Value(formula));
  finished = true;
  canceller.join();
  EXPECT_TRUE(result.IsText() && result.Text() == "[Evaluacion cancelada: " + formula + "]");
}

}  // namespace
}  // namespace corvane
