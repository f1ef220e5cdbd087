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
// QrOptions narrows the procedure: one byte segment, no ECI, a version cap. The `QR` type is that
// narrowing at level L up to version 10 (QrCodeMatrix.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class QrLevel : std::uint8_t { L, M, Q, H };

// What the builder may use; the defaults are the whole procedure.
struct QrOptions {
  QrLevel level = QrLevel::L;
  // One byte-mode segment holding every byte of the content (even none) instead of the optimal
  // segmentation.
  bool singleByteSegment = false;
  // The UTF-8 ECI designator in front of content that is well-formed UTF-8 with bytes above 127.
  bool utf8Eci = true;
  int maxVersion = 40;  // in the range [1, 40]
};

// One text of '0' (light) and '1' (dark) per module row, top row first, quiet zone not included; the
// empty vector when the content does not fit a version 40 symbol at `level`. Every byte counts.
[[nodiscard]] std::vector<std::string> BuildQrCode(std::string_view content, QrLevel level);
// The same within `options`: the empty vector when nothing up to options.maxVersion holds the content.
[[nodiscard]] std::vector<std::string> BuildQrCode(std::string_view content, const QrOptions& options);

// The steps below are internal; they are declared here so that tests can examine them.
namespace qr_full {

inline constexpr int kMaxVersion = 40;
inline constexpr int kMaxSize = 17 + 4 * kMaxVersion;  // 177
// Version 40-L holds 7089 digits: no content longer than that can fit any symbol.
inline constexpr int kMaxContentChars = 7089;

// A run of equal blocks in the error-correction table.
struct QrBlockGroup {
  int blocks;          // number of blocks in the group
  int totalCodewords;  // codewords per block, data and error correction
  int dataCodewords;   // data codewords per block
};

// The two block groups of one version at one level; the second group may have no blocks.
struct QrLevelBlocks {
  QrBlockGroup first;
  QrBlockGroup second;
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

[[nodiscard]] int DataCodewords(int version, QrLevel level);

enum class QrMode : std::uint8_t { Numeric, Alphanumeric, Byte };

// The encoding chosen for one content: the version, whether the UTF-8 ECI leads the data, and the
// mode of each content byte (a segment is a run of bytes of one mode).
struct QrPlan {
  int version = 0;
  bool utf8Eci = false;
  bool singleByteSegment = false;  // one byte segment, written even for an empty content
  int bitLength = 0;               // data bits before the terminator
  std::array<QrMode, kMaxContentChars> modes{};
};

// Fills `plan` for the smallest version at `level`; false when nothing fits version 40.
[[nodiscard]] bool PlanSymbol(std::string_view content, QrLevel level, QrPlan& plan);
// The same within `options`; false when nothing up to options.maxVersion fits.
[[nodiscard]] bool PlanSymbol(std::string_view content, const QrOptions& options, QrPlan& plan);

// Module grid sized for the largest version; only the top-left size x size corner is used.
using QrGrid = std::array<std::array<std::uint8_t, kMaxSize>, kMaxSize>;

// The symbol before masking, one byte per module.
struct QrSymbol {
  int version = 0;
  int size = 0;
  QrGrid modules;   // 1 dark, 0 light
  QrGrid function;  // 1 where a function pattern (or format/version information) sits
};

// Everything but the mask: function patterns, format information written for mask 0, codewords placed.
void BuildUnmasked(std::string_view content, QrLevel level, const QrPlan& plan, QrSymbol& symbol);

// The symbol of a plan with data mask `mask` (0..7), or the lowest-penalty mask when `mask` is -1.
// Writes the mask used into `maskUsed` when it is not null.
[[nodiscard]] std::vector<std::string> BuildSymbol(std::string_view content, QrLevel level, const QrPlan& plan,
                                                   int mask, int* maskUsed = nullptr);

}  // namespace qr_full
}  // namespace corvane
