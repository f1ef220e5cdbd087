// The options of a barcode request beyond its type name: the optional third argument of
// Barcode(content, type, options).
//
// Written as a text of name=value pairs separated by blanks, commas or semicolons ("columns=6 level=4"),
// or as a hash of names to values (a variable, or JSON from the tool). Names are compared without regard
// to case; values are whole numbers. Nil, the empty text and the empty hash mean no options.
//
//   BarcodeOptions options;
//   ReadBarcodeOptions(Value("columns=6; level=4"), options);   // true: {"COLUMNS", 6}, {"LEVEL", 4}
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "value/Value.h"

namespace corvane {

struct BarcodeOptions {
  std::vector<std::pair<std::string, long long>> entries;  // upper-case name, value; in the order given
};

// False when the value is neither nil, a text nor a hash, or a pair is not name=whole number.
[[nodiscard]] bool ReadBarcodeOptions(const Value& value, BarcodeOptions& options);

}  // namespace corvane
