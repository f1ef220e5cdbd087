// QR Code module matrix (ISO/IEC 18004, Model 2), restricted to the subset the barcode builder
// offers: one byte-mode segment holding every byte of the content (no other modes, no ECI, no FNC1,
// no structured append), error-correction level L, versions 1 to 10 (21 x 21 to 57 x 57 modules),
// chosen automatically as the smallest that holds the content; hence at most 271 content bytes.
//
//   std::vector<std::string> rows = corvane::ORVEXQRMATRIX("HELLO WORLD");
//   // rows.size() == 21, rows[0] == "111111101011101111111", quiet zone not included
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One text of '0' (light) and '1' (dark) per module row, top row first; the empty vector when the
// content has more than 271 bytes. Every byte counts, NUL included, and none is transcoded.
[[nodiscard]] std::vector<std::string> ORVEXQRMATRIX(std::string_view content);

// The steps below are internal; they are declared here so that tests can examine them.
namespace qr_internal {

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 10;
inline constexpr int kMaxSize = 17 + 4 * kMaxVersion;  // 57
inline constexpr int kMaxContentBytes = 271;

// A run of equal blocks in the level-L error-correction table.
struct QrBlockGroup {
    int blocks;          // number of blocks in the group
    int totalCodewords;  // codewords per block, data and error correction
    int dataCodewords;   // data codewords per block
};

// One row of the level-L error-correction table: one or two block groups.
struct QrVersionL {
    int groupCount;
    std::array<QrBlockGroup, 2> groups;
};

// Level-L rows of the standard's error-correction table, indexed by version (row 0 unused).
extern const std::array<QrVersionL, kMaxVersion + 1> s_qr_l;

[[nodiscard]] int orvex_qr_data_codewords(int version);  // requires 1 <= version <= 10
// Smallest version whose capacity holds `byteCount` content bytes, or 0 when none does.
[[nodiscard]] int orvex_qr_version_for(std::size_t byteCount);

// Module grid sized for the largest version; only the top-left size x size corner is used.
using QrGrid = std::array<std::array<std::uint8_t, kMaxSize>, kMaxSize>;

struct QrSymbol {
    int version = 0;
    int size = 0;
    QrGrid modules{};   // 1 dark, 0 light
    QrGrid function{};  // 1 where a function pattern (or format/version information) sits
};

// Everything except the mask: function patterns, format information for mask 0, codewords placed.
// Returns false (and leaves `symbol` unspecified) when the content does not fit version 10.
[[nodiscard]] bool orvex_qr_unmasked(std::string_view content, QrSymbol& symbol);

// Inverts each non-function module whose (row, column) satisfies the condition of `mask` (0..7).
void orvex_qr_mask(QrGrid& modules, const QrGrid& function, int size, int mask);
// Writes both copies of the level-L format information for `mask` and the dark module.
void orvex_qr_format(QrGrid& modules, QrGrid& function, int size, int mask);
// The penalty score of the whole symbol used to choose the mask.
[[nodiscard]] int orvex_qr_penalty(const QrGrid& modules, int size);

}  // namespace qr_internal
}  // namespace corvane
