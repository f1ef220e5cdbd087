#include "eval/EvalOptions.h"

namespace corvane_tool {

std::vector<std::string> ColumnNames(const EvalOptions& options) {
  std::vector<std::string> names = options.formulas;
  for (std::size_t i = 0; i < names.size() && i < options.labels.size(); ++i) {
    if (!options.labels[i].empty()) names[i] = options.labels[i];
  }
  return names;
}

}  // namespace corvane_tool
