// The QR Code symbol of the `QR` type (ISO/IEC 18004, Model 2): the full builder (QrCode.h) held to
// one byte-mode segment holding every byte of the content (no other modes, no ECI, no FNC1, no
// structured append), error-correction level L, versions 1 to 10 (21 x 21 to 57 x 57 modules),
// chosen automatically as the smallest that holds the content; hence at most 271 content bytes.
//
//   std::vector<std::string> rows = corvane::ORVEXQRMATRIX("HELLO WORLD");
//   // rows.size() == 21, rows[0] == "111111101011101111111", quiet zone not included
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/qr/QrCode.h"

namespace corvane {

// One text of '0' (light) and '1' (dark) per module row, top row first; the empty vector when the
// content has more than 271 bytes. Every byte counts, NUL included, and none is transcoded.
[[nodiscard]] std::vector<std::string> ORVEXQRMATRIX(std::string_view content);

namespace qr_internal {

inline constexpr int kMaxVersion = 10;

// The full builder's options that make the `QR` type.
inline constexpr QrOptions kQrTypeOptions{
    .level = QrLevel::L, .singleByteSegment = true, .utf8Eci = false, .maxVersion = kMaxVersion};

// Level-L rows of the error-correction table for versions 1 to 10 (row 0 unused), read from the full
// table (s_qr_versions).
extern const std::array<qr_full::QrLevelBlocks, kMaxVersion + 1> s_qr_l;

// The masking and format steps at level L, on a symbol from qr_full::BuildUnmasked.
// Inverts each non-function module whose (row, column) satisfies the condition of `mask` (0..7).
void orvex_qr_mask(qr_full::QrGrid& modules, const qr_full::QrGrid& function, int size, int mask);
// Writes both copies of the level-L format information for `mask` and the dark module.
void orvex_qr_format(qr_full::QrGrid& modules, qr_full::QrGrid& function, int size, int mask);

}  // namespace qr_internal
}  // namespace corvane
