// The Data Matrix symbol of the `DATAMATRIX` type (ECC 200, ISO/IEC 16022): the full builder
// (DataMatrix.h) held to ASCII encodation only (digit pairs, Upper Shift for bytes 128 to 255; no C40,
// Text, X12, EDIFACT or Base 256, no FNC1, macros, structured append or ECI) and the 13 square symbols
// from 10 x 10 to 44 x 44, chosen automatically as the smallest that holds the data; hence at most 144
// data codewords.
//
//   std::vector<std::string> rows = corvane::ORVEXDATAMATRIX("07 22125");
//   // rows.size() == 12, rows[11] == "111111111111", quiet zone not included
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/datamatrix/DataMatrix.h"

namespace corvane {

// One text of '0' (light) and '1' (dark) per module row, top row first; the empty vector when the
// content needs more than 144 codewords. Every byte counts, NUL included.
[[nodiscard]] std::vector<std::string> ORVEXDATAMATRIX(std::string_view content);

namespace dm_internal {

// The full builder's options that make the `DATAMATRIX` type.
inline constexpr DmOptions kDataMatrixTypeOptions{.shape = DmShape::Square, .asciiOnly = true, .maxRows = 44};

// The type's 13 square sizes, 10 x 10 to 44 x 44: the first rows of the full table (dm_full::s_sizes).
inline constexpr int kSymbolCount = 13;
extern const std::span<const dm_full::DmSize, kSymbolCount> s_symbols;

}  // namespace dm_internal
}  // namespace corvane
