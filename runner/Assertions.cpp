#include "Assertions.h"

#include <iostream>

namespace corvane {

void LOGLINE(std::string_view text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.write("\r\n", 2);
}

bool VALUESEQUAL(const Value& actual, const Value& expected) {
  if (actual.kind() != expected.kind()) return false;
  switch (actual.kind()) {
    case Kind::Nil: return true;
    case Kind::Logical: return actual.Logical() == expected.Logical();
    case Kind::Number: return actual.Number() == expected.Number();
    case Kind::Text: return actual.Text() == expected.Text();
    case Kind::Date: return actual.Date() == expected.Date();
    case Kind::Timestamp:
    case Kind::Array:
    case Kind::Hash:
    case Kind::Object: return DisplayText(actual) == DisplayText(expected);
  }
  return false;
}

int ASSERTEQUAL(std::string_view name, const Value& actual, const Value& expected) {
  if (VALUESEQUAL(actual, expected)) return 0;
  LOGLINE("FAIL " + std::string(name));
  LOGLINE("  esperado: " + DisplayText(expected));
  LOGLINE("  actual  : " + DisplayText(actual));
  return 1;
}

int ASSERTHASHVALUE(std::string_view name, const Value& value, std::string_view key, const Value& expected) {
  const Hash* hash = value.IfHash();
  const Value* entry = hash != nullptr ? hash->Find(key) : nullptr;
  if (entry == nullptr) {
    LOGLINE("FAIL " + std::string(name));
    LOGLINE("  falta clave: " + std::string(key));
    return 1;
  }
  return ASSERTEQUAL(name, *entry, expected);
}

std::string SummaryLine(int failures) {
  if (failures == 0) return "TEvaluadorFormulas Corvane OK";
  return "TEvaluadorFormulas Corvane FAIL: " + std::to_string(failures);
}

}  // namespace corvane
