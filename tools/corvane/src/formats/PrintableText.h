// Texts on one printable line, as the readable outputs of eval and explain write formulas, values and errors.
#pragma once

#include <string>

namespace corvane_tool {

// The text on one printable line: valid UTF-8, line breaks and other control bytes escaped.
[[nodiscard]] std::string PrintableText(const std::string& text);

}  // namespace corvane_tool
