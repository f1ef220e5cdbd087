// The one exact comparison of values for every test: same kind and same content, numbers in value and in
// decimal count, dates and times to the millisecond, arrays and hashes element by element (keys in order),
// objects by identity. Failure messages show both values with their kinds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "value/Value.h"

namespace corvane::testing {

// A value written for failure messages: kind, then what identifies it exactly (control bytes escaped).
inline std::string Describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return "nil";
    case Kind::Logical: return v.Logical() ? "logical true" : "logical false";
    case Kind::Number: {
      char digits[40];
      std::snprintf(digits, sizeof digits, "%.17g", v.Number());
      return "number " + std::string(digits) + " (" + std::to_string(v.Decimals()) + " decimals)";
    }
    case Kind::Text: {
      std::string out = "text \"";
      for (const char c : v.Text()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
          out += "\\x" + std::string(1, "0123456789abcdef"[b / 16]) + "0123456789abcdef"[b % 16];
        } else {
          out.push_back(c);
        }
      }
      return out + "\"";
    }
    case Kind::Array: return "array of " + std::to_string(v.ArrayRef()->size());
    case Kind::Hash: return "hash of " + std::to_string(v.HashRef()->size());
    default: return std::string(KindName(v.kind())) + " " + DisplayText(v);
  }
}

inline bool SameContent(const Value& a, const Value& b, int depth = 0) {
  if (a.kind() != b.kind() || depth > 64) return false;
  switch (a.kind()) {
    case Kind::Nil: return true;
    case Kind::Logical: return a.Logical() == b.Logical();
    case Kind::Number: return a.Number() == b.Number() && a.Decimals() == b.Decimals();
    case Kind::Text: return a.Text() == b.Text();
    case Kind::Date: return a.Date() == b.Date();
    case Kind::Timestamp: return a.Timestamp() == b.Timestamp();
    case Kind::Array: {
      const Array& x = *a.ArrayRef();
      const Array& y = *b.ArrayRef();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SameContent(x[i], y[i], depth + 1)) return false;
      }
      return true;
    }
    case Kind::Hash: {
      const Hash& x = *a.HashRef();
      const Hash& y = *b.HashRef();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->first != j->first || !SameContent(i->second, j->second, depth + 1)) return false;
      }
      return true;
    }
    case Kind::Object: return a.ObjectRef() == b.ObjectRef();
  }
  return false;
}

inline ::testing::AssertionResult SameValue(const Value& expected, const Value& actual) {
  if (SameContent(expected, actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

}  // namespace corvane::testing
