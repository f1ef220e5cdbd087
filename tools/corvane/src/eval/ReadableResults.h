// The readable output of `eval`: one line per result, as a person reads it.
#pragma once

#include <string>

#include "value/Value.h"

namespace corvane_tool {

// The value as one readable phrase: `number 2.50`, `text "VIP"`, `date 2026-06-29`.
[[nodiscard]] std::string ReadableValue(const corvane::Value& value);

// The readable line of one result, without its line end: `10 / 4 => number 2.50`; a hint, when given,
// follows the error: `X => text "[Variable no encontrada: X]"; last error: [...]; hint: no variable ...`, and
// a warning follows a result that did not fail but whose formula the lint finds likely mistaken:
// `FAC.DATE + 30 => text "03/02/2630"; warning: "FAC.DATE" is a date: ...`.
[[nodiscard]] std::string ReadableResultLine(const std::string& formula, const corvane::Value& value,
                                             const std::string& lastError, const std::string& hint = "",
                                             const std::string& warning = "");

// The part of that line after " => " appended to `out`: the value, then the error, hint and warning given.
void AppendReadableResult(std::string& out, const corvane::Value& value, const std::string& lastError,
                          const std::string& hint, const std::string& warning);

}  // namespace corvane_tool
