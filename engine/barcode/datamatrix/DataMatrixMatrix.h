// Data Matrix ECC 200 module matrix (ISO/IEC 16022), restricted to the subset the barcode builder
// offers: ASCII encodation only (digit pairs, Upper Shift for bytes 128 to 255; no C40, Text, X12,
// EDIFACT or Base 256, no FNC1, macros, structured append or ECI) and the 13 square symbols from
// 10 x 10 to 44 x 44, chosen automatically as the smallest that holds the data; hence at most 144
// data codewords. Padding, Reed-Solomon, placement, finder and clock patterns follow the standard.
//
//   std::vector<std::string> rows = corvane::ORVEXDATAMATRIX("07 22125");
//   // rows.size() == 12, rows[11] == "111111111111", quiet zone not included
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One text of '0' (light) and '1' (dark) per module row, top row first; the empty vector when the
// content needs more than 144 codewords. Every byte counts, NUL included.
[[nodiscard]] std::vector<std::string> ORVEXDATAMATRIX(std::string_view content);

// The steps below are internal; they are declared here so that tests can examine them.
namespace dm_internal {

inline constexpr int kMaxDataCodewords = 144;
inline constexpr int kMaxEccCodewords = 56;
inline constexpr int kMaxMappingSize = 40;

// One row of the standard's symbol attribute table (square ECC 200 symbols, one RS block each).
struct DmSymbol {
    int size;            // modules per side, finder and clock patterns included
    int dataCodewords;
    int eccCodewords;
    int regionSize;      // modules per side of one data region

    [[nodiscard]] constexpr int regionsPerSide() const { return size / (regionSize + 2); }
    [[nodiscard]] constexpr int mappingSize() const { return size - 2 * regionsPerSide(); }
};

extern const std::array<DmSymbol, 13> s_symbols;

// The ASCII encodation of `content` into `out`; returns the codeword count, or -1 when it would
// exceed kMaxDataCodewords.
[[nodiscard]] int orvex_dm_encode_ascii(std::string_view content, std::array<std::uint8_t, kMaxDataCodewords>& out);

// Data codewords followed by error correction, as placed in the symbol.
struct DmCodewords {
    const DmSymbol* symbol = nullptr;
    std::array<std::uint8_t, kMaxDataCodewords + kMaxEccCodewords> codewords{};
    [[nodiscard]] int count() const { return symbol->dataCodewords + symbol->eccCodewords; }
};

// Encodation, symbol choice, padding and error correction. False when the content does not fit.
[[nodiscard]] bool orvex_dm_codewords(std::string_view content, DmCodewords& result);

}  // namespace dm_internal
}  // namespace corvane
