// QR Code symbols (ISO/IEC 18004:2015, Model 2) at any version and error-correction level.
//
// Built: versions 1 to 40 (21 x 21 to 177 x 177 modules), levels L, M, Q and H, numeric,
// alphanumeric and byte segments chosen by an optimal segmentation (fewest bits), an ECI designator
// 26 (UTF-8) in front of the data when the content holds bytes above 127 and is valid UTF-8, the
// smallest version that holds the segmented data, and the data mask with the lowest penalty score.
// Not built: Kanji mode, FNC1 modes, structured append, Micro QR.
//
//   std::vector<std::string> rows = corvane::BuildQrCode("HELLO WORLD", corvane::QrLevel::M);
//   // rows.size() == 21; empty when the content does not fit version 40 at that level
//
// The level-L byte-mode symbol of the `QR` type keeps its own builder (QrCodeMatrix.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/qr/QrCodeMatrix.h"

namespace corvane {

enum class QrLevel : std::uint8_t { L, M, Q, H };

// One text of '0' (light) and '1' (dark) per module row, top row first, quiet zone not included; the
// empty vector when the content does not fit a version 40 symbol at `level`. Every byte counts.
[[nodiscard]] std::vector<std::string> BuildQrCode(std::string_view content, QrLevel level);

// The steps below are internal; they are declared here so that tests can examine them.
namespace qr_full {

inline constexpr int kMaxVersion = 40;
inline constexpr int kMaxSize = 17 + 4 * kMaxVersion;  // 177
// Version 40-L holds 7089 digits: no content longer than that can fit any symbol.
inline constexpr int kMaxContentChars = 7089;

// The two block groups of one version at one level; the second group may have no blocks.
struct QrLevelBlocks {
    qr_internal::QrBlockGroup first;
    qr_internal::QrBlockGroup second;
};

// One row of the standard's error-correction characteristics table: the version's codeword count
// and, for levels L, M, Q and H, its blocks (count, total codewords, data codewords).
struct QrVersionRow {
    int totalCodewords;
    QrLevelBlocks levels[4];
};
extern const std::array<QrVersionRow, kMaxVersion + 1> s_qr_versions;  // row 0 unused

// Row/column coordinates of the alignment pattern centres of each version.
struct QrAlignmentRow {
    int count;
    int positions[7];
};
extern const std::array<QrAlignmentRow, kMaxVersion + 1> s_qr_alignment;  // row 0 unused

[[nodiscard]] int data_codewords(int version, QrLevel level);

enum class QrMode : std::uint8_t { Numeric, Alphanumeric, Byte };

// The encoding chosen for one content: the version, whether the UTF-8 ECI leads the data, and the
// mode of each content byte (a segment is a run of bytes of one mode).
struct QrPlan {
    int version = 0;
    bool utf8Eci = false;
    int bitLength = 0;  // data bits before the terminator
    std::array<QrMode, kMaxContentChars> modes{};
};

// Fills `plan` for the smallest version at `level`; false when nothing fits version 40.
[[nodiscard]] bool plan_symbol(std::string_view content, QrLevel level, QrPlan& plan);

// The symbol of a plan with data mask `mask` (0..7), or the lowest-penalty mask when `mask` is -1.
// Writes the mask used into `maskUsed` when it is not null.
[[nodiscard]] std::vector<std::string> build_symbol(std::string_view content, QrLevel level, const QrPlan& plan,
                                                    int mask, int* maskUsed = nullptr);

}  // namespace qr_full
}  // namespace corvane
