// Cutting a fuzzer's byte string into the fields a target needs: fields are separated by the byte 0x01,
// so that corpus files stay readable texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "value/Value.h"

namespace corvane::fuzz {

inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, std::size_t maxFields = 8) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && fields.size() < maxFields) {
      fields.emplace_back();
    } else {
      fields.back().push_back(static_cast<char>(data[i]));
    }
  }
  return fields;
}

// A value of a kind picked by the field's first byte, built from the rest.
inline Value ValueFromField(std::string_view field) {
  if (field.empty()) return Value();
  const std::string_view rest = field.substr(1);
  switch (static_cast<unsigned char>(field[0]) % 8) {
    case 0: return Value();
    case 1: return Value(!rest.empty() && rest[0] == 'T');
    case 2: {
      const NumberValue n = ReadNumber(rest);
      return Value::Number(n.value, n.decimals % 40);
    }
    case 3: return Value(std::string(rest));
    case 4: return Value(DateValue{rest.empty() ? 0 : 1721426 + static_cast<std::int64_t>(ReadNumber(rest).value) % 3000000});
    case 5: return Value::NewArray({Value(std::string(rest))});
    case 6: {
      Value h = Value::NewHash();
      h.HashRef()->Set(rest, Value(1));
      return h;
    }
    default: return Value(std::string(field));
  }
}

}  // namespace corvane::fuzz
