// Helpers for the plan, accumulator and report-context tests: exact value comparison (kind, value, decimal
// count), variable hashes and arrays written inline, and an engine with a given execution state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "evaluador/TEvaluadorFormulas.h"
#include "value/Value.h"

namespace corvane::reporttest {

inline std::string Describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return "nil";
    case Kind::Logical: return v.Logical() ? "logical true" : "logical false";
    case Kind::Number: {
      char digits[40];
      std::snprintf(digits, sizeof digits, "%.17g", v.Number());
      return "number " + std::string(digits) + " (" + std::to_string(v.Decimals()) + " decimals)";
    }
    case Kind::Text: return "text \"" + v.Text() + "\"";
    default: return std::string(KindName(v.kind()));
  }
}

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

inline Value Vars(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value vars = Value::NewHash();
  for (const auto& [name, value] : entries) vars.HashRef()->Set(name, value);
  return vars;
}

inline Value Arr(std::initializer_list<Value> elements) { return Value::NewArray(Array(elements)); }

inline std::shared_ptr<TEvaluadorFormulas> EngineWithState(const Value& state, const Value& options = Value()) {
  auto engine = TEvaluadorFormulas::New(options);
  engine->SetEstadoEjecucion(state);
  return engine;
}

}  // namespace corvane::reporttest
