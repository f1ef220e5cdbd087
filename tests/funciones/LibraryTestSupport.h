// Helpers for the function library's tests: calls through Ejecutar and value comparison with decimals.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "funciones/TFuncFormulas.h"
#include "value/Value.h"

namespace corvane::testing_support {

inline Value Args(std::initializer_list<Value> values) { return Value::NewArray(Array(values)); }

// A readable description of a value: its kind, display text and, for numbers, the decimals it carries.
inline std::string Describe(const Value& v) {
  std::string out(KindName(v.kind()));
  out += " <";
  if (v.IsText()) {
    for (const char c : v.Text()) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x20) {
        out += "\\x" + std::string(1, "0123456789abcdef"[b / 16]) + "0123456789abcdef"[b % 16];
      } else {
        out.push_back(c);
      }
    }
  } else {
    out += DisplayText(v);
  }
  out += ">";
  if (v.IsNumber()) out += " carrying " + std::to_string(v.Decimals());
  return out;
}

// Same kind and same content; numbers must also carry the same decimals.
inline ::testing::AssertionResult SameValue(const Value& actual, const Value& expected) {
  bool same = actual.kind() == expected.kind();
  if (same) {
    switch (actual.kind()) {
      case Kind::Nil: break;
      case Kind::Logical: same = actual.Logical() == expected.Logical(); break;
      case Kind::Number:
        same = actual.Number() == expected.Number() && actual.Decimals() == expected.Decimals();
        break;
      case Kind::Text: same = actual.Text() == expected.Text(); break;
      case Kind::Date: same = actual.Date() == expected.Date(); break;
      case Kind::Timestamp: same = actual.Timestamp() == expected.Timestamp(); break;
      case Kind::Array: same = actual.ArrayRef() == expected.ArrayRef(); break;
      case Kind::Hash: same = actual.HashRef() == expected.HashRef(); break;
      case Kind::Object: same = actual.ObjectRef() == expected.ObjectRef(); break;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << Describe(actual) << ", expected " << Describe(expected);
}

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
    EXPECT_TRUE(SameValue(library.Ejecutar(Value(row.name), row.args), row.expected));
  }
}

inline Value Num(double value, int decimals) { return Value::Number(value, decimals); }
inline Value Int(double value) { return Value::Integer(value); }

}  // namespace corvane::testing_support
