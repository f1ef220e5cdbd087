// Helpers for the formula-language tables: exact value comparison (kind, value, decimal count) and variable
// hashes written inline.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "value/Value.h"

namespace corvane::testing {

// A value written for failure messages: kind, then what identifies it exactly.
inline std::string Describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return "nil";
    case Kind::Logical: return v.Logical() ? "logical true" : "logical false";
    case Kind::Number:
    {
      char digits[40];
      std::snprintf(digits, sizeof digits, "%.17g", v.Number());
      return "number " + std::string(digits) + " (" + std::to_string(v.Decimals()) + " decimals)";
    }
    case Kind::Text: return "text \"" + v.Text() + "\"";
    default: return std::string(KindName(v.kind()));
  }
}

// Same kind and same content; numbers must agree in value and in decimal count, and a number is expected
// with the exact double its decimal text reads as.
inline ::testing::AssertionResult SameValue(const Value& expected, const Value& actual) {
  bool same = expected.kind() == actual.kind();
  if (same) {
    switch (expected.kind()) {
      case Kind::Logical: same = expected.Logical() == actual.Logical(); break;
      case Kind::Number:
        same = expected.Number() == actual.Number() && expected.Decimals() == actual.Decimals();
        break;
      case Kind::Text: same = expected.Text() == actual.Text(); break;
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

}  // namespace corvane::testing
