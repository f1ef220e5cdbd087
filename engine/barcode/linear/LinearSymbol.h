// What a linear symbology builder answers to the barcode builder: the encoded text and module string
// with the quiet zones and bearer bars the symbology asks for, or the refusal message.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

struct LinearSymbol {
  std::string_view error;  // empty on success; otherwise the refusal message and nothing else is set
  std::string text;        // the content as encoded (check characters included)
  std::string bits;        // module string, quiet zones excluded
  int leftQuiet = 0;       // modules
  int rightQuiet = 0;      // modules
  int bearerBar = 0;       // thickness of the bearer bars above and below the bars, in modules; 0 for none
};

inline LinearSymbol LinearRefusal(std::string_view message) {
  LinearSymbol symbol;
  symbol.error = message;
  return symbol;
}

}  // namespace corvane
