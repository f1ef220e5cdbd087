// Formulas cannot ask for unbounded memory: a concatenation longer than the text limit is an error value,
// through the direct walk and through a compiled plan alike.
#include <gtest/gtest.h>

#include "evaluador/Routes.h"
#include "evaluador/TEvaluadorFormulas.h"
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
