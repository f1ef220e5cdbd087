// Helpers for the formula-language tables: the exact value comparison of every test, variable hashes written
// inline, and tables of formulas run through every route the engine has (the walk of the classification,
// EvaluarFormula with its compiled forms, and the held plan when the formula has one).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "evaluador/Routes.h"
#include "evaluador/TEvaluadorFormulas.h"
#include "support/value_assertions.h"
#include "value/Value.h"

namespace corvane::testing {

inline Value Vars(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value vars = Value::NewHash();
  for (const auto& [name, value] : entries) vars.HashRef()->Set(name, value);
  return vars;
}

struct RouteOutcome {
  Value value;
  std::string lastError;
};

// Each route starts from the same state: a formula variable resolved by the route before would otherwise be
// taken from the engine's cache, without the error its formula sets.
inline RouteOutcome Through(TEvaluadorFormulas& engine, const auto& evaluate) {
  engine.ResetLastError();
  engine.ClearResolvedVariableCache();
  Value value = evaluate();
  return {std::move(value), engine.GetLastError()};
}

// The walk, EvaluarFormula and (when the formula has one) its held plan answer alike, last error included.
inline void ExpectRoutesAgree(TEvaluadorFormulas& engine, const std::string& formula, const Value& vars) {
  SCOPED_TRACE(formula);
  const RouteOutcome walk =
      Through(engine, [&] { return EngineRoutes::EvaluateWithoutPlans(engine, Value(formula), vars); });
  const RouteOutcome compiled = Through(engine, [&] { return engine.EvaluarFormula(Value(formula), vars); });
  EXPECT_TRUE(SameValue(walk.value, compiled.value));
  EXPECT_EQ(walk.lastError, compiled.lastError);
  const Value plan = engine.CompileFormulaPlan(Value(formula));
  if (plan.IsNil()) return;
  const RouteOutcome held = Through(engine, [&] { return engine.EvaluateFormulaPlan(plan, vars); });
  EXPECT_TRUE(SameValue(walk.value, held.value));
  EXPECT_EQ(walk.lastError, held.lastError);
}

struct FormulaCase {
  std::string formula;
  Value expected;
  std::optional<std::string> lastError{};  // checked when given
  // Where plans are documented to differ from the walk (a condition judged on its value, an empty operand
  // built into a value): what EvaluarFormula and the held plan answer instead.
  std::optional<Value> planned{};
};

// Every route answers the expected value (and last error, when given), the planned routes the planned one.
inline void RunTable(TEvaluadorFormulas& engine, const Value& vars, std::initializer_list<FormulaCase> cases) {
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    const RouteOutcome walk =
        Through(engine, [&] { return EngineRoutes::EvaluateWithoutPlans(engine, Value(c.formula), vars); });
    EXPECT_TRUE(SameValue(c.expected, walk.value));
    if (c.lastError) {
      EXPECT_EQ(walk.lastError, *c.lastError);
    }
    if (!c.planned) {
      ExpectRoutesAgree(engine, c.formula, vars);
      continue;
    }
    EXPECT_TRUE(SameValue(*c.planned, engine.EvaluarFormula(Value(c.formula), vars)));
    EXPECT_TRUE(SameValue(*c.planned, engine.EvaluateFormulaPlan(engine.CompileFormulaPlan(Value(c.formula)), vars)));
  }
}

}  // namespace corvane::testing
