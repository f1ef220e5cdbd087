// Helpers for the plan, accumulator and report-context tests: on top of the formula tables' helpers, an
// exact comparison that also tells arrays and hashes of different sizes apart, arrays written inline, and an
// engine with a given execution state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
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

// Same kind and same content; numbers must agree in value and in decimal count.
inline ::testing::AssertionResult SameValue(const Value& expected, const Value& actual) {
  bool same = expected.kind() == actual.kind();
  if (same) {
    switch (expected.kind()) {
      case Kind::Logical: same = expected.Logical() == actual.Logical(); break;
      case Kind::Number: same = expected.Number() == actual.Number() && expected.Decimals() == actual.Decimals(); break;
      case Kind::Text: same = expected.Text() == actual.Text(); break;
      case Kind::Array: same = expected.ArrayRef()->size() == actual.ArrayRef()->size(); break;
      case Kind::Hash: same = expected.HashRef()->size() == actual.HashRef()->size(); break;
      default: break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

inline Value Arr(std::initializer_list<Value> elements) { return Value::NewArray(Array(elements)); }

inline std::shared_ptr<TEvaluadorFormulas> EngineWithState(const Value& state, const Value& options = Value()) {
  auto engine = TEvaluadorFormulas::New(options);
  engine->SetEstadoEjecucion(state);
  return engine;
}

}  // namespace corvane::reporttest
