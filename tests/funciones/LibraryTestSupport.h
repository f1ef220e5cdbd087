// Helpers for the function library's tests: calls through Ejecutar and value comparison with decimals.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "funciones/TFuncFormulas.h"
#include "support/value_assertions.h"
#include "value/Value.h"

namespace corvane::testing_support {

inline Value Args(std::initializer_list<Value> values) { return Value::NewArray(Array(values)); }

using corvane::testing::SameValue;

// One library call as a formula makes it: upper-case name, argument values, expected result.
struct CallRow {
  const char* name;
  Value args;  // an array, or anything else for "no argument array"
  Value expected;
};

inline void RunCalls(TFuncFormulas& library, std::initializer_list<CallRow> rows) {
  int line = 0;
  for (const CallRow& row : rows) {
    ++line;
    SCOPED_TRACE(::testing::Message() << "row " << line << ": " << row.name);
    EXPECT_TRUE(SameValue(row.expected, library.Ejecutar(Value(row.name), row.args)));
  }
}

inline Value Num(double value, int decimals) { return Value::Number(value, decimals); }
inline Value Int(double value) { return Value::Integer(value); }

}  // namespace corvane::testing_support
