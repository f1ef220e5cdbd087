// Helpers for the formula-language tables: the exact value comparison of every test, and variable hashes
// written inline.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "support/value_assertions.h"
#include "value/Value.h"

namespace corvane::testing {

inline Value Vars(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value vars = Value::NewHash();
  for (const auto& [name, value] : entries) vars.HashRef()->Set(name, value);
  return vars;
}

}  // namespace corvane::testing
