// Data Matrix ECC 200 (ISO/IEC 16022:2006) at every size, square or rectangular, and GS1 DataMatrix.
//
// Built: the 24 square sizes (10 x 10 to 144 x 144) and the 6 rectangular ones (8 x 18 to 16 x 48),
// Reed-Solomon blocks interleaved as the symbol attribute table gives them; ASCII, C40, Text, X12,
// EDIFACT and Base 256 encodation with the standard's end-of-data rules. The symbols switch encodation
// inside the content wherever that saves codewords: the fewest data codewords over every sequence of
// schemes (DataMatrixEncodation.h), in the smallest size that holds them. One encodation for the whole
// content stays available (`Encode`, `EncodeAt`) for comparing with other encoders. GS1 DataMatrix:
// FNC1 first, the group separator byte (29) written as FNC1 (in C40 and Text as Shift 2, FNC1); content
// as for GS1-128 (printable ASCII and group separators). Not built: macros, structured append, ECI,
// reader programming, the DMRE sizes. DmOptions narrows the procedure: ASCII encodation throughout, a
// largest size. The `DATAMATRIX` type is that narrowing to square sizes up to 44 x 44 (DataMatrixMatrix.h).
//
//   std::vector<std::string> rows = corvane::BuildDataMatrix("Corvane", corvane::DmShape::Square);
//   // rows.size() == 14: the row count, each text as wide as the symbol; empty when nothing fits
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class DmShape : std::uint8_t { Square, Rectangle };

// What the builder may use; the defaults are the whole procedure for square symbols.
struct DmOptions {
  DmShape shape = DmShape::Square;
  bool asciiOnly = false;  // ASCII encodation throughout instead of the mixed encodation
  int maxRows = 144;       // the largest symbol allowed, by its rows of modules
};

[[nodiscard]] std::vector<std::string> BuildDataMatrix(std::string_view content, DmShape shape);
// The same within `options`: the empty vector when the smallest symbol that holds the content is
// larger than options.maxRows.
[[nodiscard]] std::vector<std::string> BuildDataMatrix(std::string_view content, const DmOptions& options);
// GS1 DataMatrix (square); empty when the content holds a byte outside 32-126 other than 29, or
// does not fit 144 x 144.
[[nodiscard]] std::vector<std::string> BuildGs1DataMatrix(std::string_view content);

namespace dm_full {

// One row of the standard's ECC 200 symbol attribute table (Table 7).
struct DmSize {
  int rows, cols;              // modules, finder and clock patterns included
  int regionRows, regionCols;  // data modules of one data region
  int dataCodewords, eccCodewords;
  int blocks;  // interleaved Reed-Solomon blocks
  [[nodiscard]] constexpr int RegionsDown() const { return rows / (regionRows + 2); }
  [[nodiscard]] constexpr int RegionsAcross() const { return cols / (regionCols + 2); }
  [[nodiscard]] constexpr bool Square() const { return rows == cols; }
};
extern const std::array<DmSize, 30> s_sizes;  // 24 square, then 6 rectangular, each in increasing size
inline constexpr int kSquareSizeCount = 24;

enum class DmEncodation : std::uint8_t { Ascii, C40, Text, X12, Edifact, Base256 };

inline constexpr int kMaxDataCodewords = 1558;

// The data codewords (padding included) of `content` in one encodation for the smallest size of
// `shape` that holds it; false when the encodation cannot hold the content or nothing fits.
struct DmEncoded {
  const DmSize* size = nullptr;
  int length = 0;
  std::array<std::uint8_t, kMaxDataCodewords> codewords{};
};
[[nodiscard]] bool Encode(std::string_view content, DmEncodation encodation, DmShape shape, bool gs1, DmEncoded& out);

// The same for one size (an index of s_sizes): false when the content does not fit it.
[[nodiscard]] bool EncodeAt(std::string_view content, DmEncodation encodation, bool gs1, int sizeIndex, DmEncoded& out);

// Mixed encodation: the fewest data codewords that hold `content` (padding aside), switching scheme
// wherever that saves codewords; -1 when no symbol holds it. GS1 opens with FNC1.
[[nodiscard]] int MixedLength(std::string_view content, bool gs1);
// The data codewords (padding included) of the mixed encodation in the smallest size of `shape` that
// holds it, or at one size (an index of s_sizes); false when it does not fit.
[[nodiscard]] bool EncodeMixed(std::string_view content, DmShape shape, bool gs1, DmEncoded& out);
[[nodiscard]] bool EncodeMixedAt(std::string_view content, bool gs1, int sizeIndex, DmEncoded& out);

// Error correction (5.7.2): the error-correction codewords of the data codewords at the front of
// `codewords`, written after them in the interleaved order of the size's blocks; returns the count of
// all codewords.
int AddErrorCorrection(const DmSize& size, std::span<std::uint8_t> codewords);

// The symbol of encoded data codewords.
[[nodiscard]] std::vector<std::string> Draw(const DmEncoded& encoded);

}  // namespace dm_full
}  // namespace corvane
