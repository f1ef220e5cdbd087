// Formula values written as CSV: the results of `eval --csv` and the cells the workbench shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "value/Value.h"

namespace corvane_tool {

// The value as one CSV cell (unquoted): the text form of texts and numbers, true/false, ISO dates and
// timestamps, arrays and hashes as JSON, "" for nil.
[[nodiscard]] std::string CsvValue(const corvane::Value& value);

// The cell as a CSV field: quoted when it holds a comma, a quote, a line break or outer blanks.
[[nodiscard]] std::string CsvField(std::string_view text);

// A row of CSV fields, without its line end.
[[nodiscard]] std::string CsvRow(const std::vector<std::string>& cells);

}  // namespace corvane_tool
