#include "formats/PrintableText.h"

#include "formats/JsonOutput.h"

namespace corvane_tool {

std::string PrintableText(const std::string& formula) {
  const std::string quoted = JsonString(formula);
  std::string out;
  out.reserve(quoted.size());
  // JSON escapes minus the quotes and the escaped quote and backslash, which read better as typed.
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && (quoted[i + 1] == '"' || quoted[i + 1] == '\\')) ++i;
    out.push_back(quoted[i]);
  }
  return out;
}

}  // namespace corvane_tool
