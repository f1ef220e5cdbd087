// `corvane barcode --batch FILE --out-dir DIR`: many symbols in one process.
//
// FILE is JSON Lines (one object per line) or CSV (a header row, when named *.csv): each record gives
// `content`, and optionally `type` (else --type) and `file`, the output's name without extension (else the
// record's line number, six digits: 000001). Each symbol is built as `corvane barcode` builds one and drawn with
// the same options into DIR/<file>.svg or .png. A record that is refused or malformed is reported with its line
// on the error stream and the batch goes on; the exit code is then 2. A progress bar appears on the error
// stream when it is a terminal and the batch takes over half a second.
//
// File names from the records are taken as names only: letters, digits, '.', '-' and '_', not beginning with
// '.', at most 100 bytes, so a record cannot write outside DIR.
#pragma once

#include <iosfwd>
#include <string>

#include "barcode/BarcodeCommand.h"

namespace corvane_tool {

// What a batch did, for the summary and the benchmark.
struct BatchSummary {
  std::size_t written = 0;
  std::size_t refused = 0;
};

[[nodiscard]] int RunBarcodeBatch(const BarcodeOptions& options, std::istream& in, std::ostream& err,
                                  BatchSummary* summary = nullptr);

// True when `name` may name a file inside the output folder.
[[nodiscard]] bool IsSafeFileStem(const std::string& name);

}  // namespace corvane_tool
