// Helpers for the plan, accumulator and report-context tests: on top of the formula tables' helpers, arrays
// written inline and an engine with a given execution state.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "evaluador/TEvaluadorFormulas.h"
#include "evaluador/formula_test_support.h"
#include "value/Value.h"

namespace corvane::reporttest {

using corvane::testing::Describe;
using corvane::testing::Vars;

using corvane::testing::SameValue;

inline Value Arr(std::initializer_list<Value> elements) { return Value::NewArray(Array(elements)); }

inline std::shared_ptr<TEvaluadorFormulas> EngineWithState(const Value& state, const Value& options = Value()) {
  auto engine = TEvaluadorFormulas::New(options);
  engine->SetEstadoEjecucion(state);
  return engine;
}

}  // namespace corvane::reporttest
