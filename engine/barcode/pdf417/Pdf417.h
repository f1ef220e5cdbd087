// PDF417 symbols (ISO/IEC 15438:2015).
//
// Built: the full symbol (start pattern, left and right row indicators, 1 to 30 data columns, stop
// pattern) with 3 to 90 rows and at most 928 codewords; text compaction in its four sub-modes
// (alpha, lower, mixed, punctuation, with the punctuation and alpha shifts), byte compaction (901 and,
// for a multiple of 6 bytes, 924) and numeric compaction (902), the mix of them chosen by a shortest
// path over the content so that the data takes the fewest codewords; an ECI 26 designator (UTF-8) in
// front of the data when the content holds bytes above 127 and is valid UTF-8; error-correction
// levels 0 to 8, by default the standard's recommended minimum for the data codeword count; the
// column count given or chosen. Not built: Compact (truncated) PDF417, MicroPDF417, Macro PDF417
// (structured append), the byte shift 913 inside text compaction, other ECIs, reader programming.
//
// Each row of the symbol is drawn three modules high (row height 3X, the standard's minimum), so the
// result is three identical texts per symbol row; the quiet zone is not included.
//
//   corvane::Pdf417Symbol symbol = corvane::BuildPdf417("Corvane", {});
//   // symbol.rows.size() == 9 (3 rows of the symbol), each text 17 x (columns + 4) + 1 modules wide
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct Pdf417Options {
  int columns = 0;  // data columns, 1 to 30; 0 to choose them
  int level = -1;   // error-correction level, 0 to 8; -1 for the recommended minimum
};

enum class Pdf417Status : std::uint8_t {
  Ok,
  TooLong,        // more data than a symbol holds at the level
  ColumnsTooFew,  // the data needs more than 90 rows (or 928 codewords) at the given column count
};

struct Pdf417Symbol {
  Pdf417Status status = Pdf417Status::Ok;
  int columns = 0;  // data columns of the symbol built
  int symbolRows = 0;
  int level = 0;
  std::vector<std::string> rows;  // '1' dark, '0' light; 3 texts per symbol row
};

// Requires options.columns in [0, 30] and options.level in [-1, 8].
[[nodiscard]] Pdf417Symbol BuildPdf417(std::string_view content, const Pdf417Options& options);

// The steps below are internal; they are declared here so that tests can examine them.
namespace pdf417 {

inline constexpr int kMaxCodewords = 928;
inline constexpr int kMaxColumns = 30;
inline constexpr int kMinRows = 3;
inline constexpr int kMaxRows = 90;
inline constexpr int kRowHeight = 3;
// More content than this cannot fit any symbol (2 digits per codeword at best, after the latch).
inline constexpr std::size_t kMaxContentBytes = 2712;

// The standard's symbol character table: for each codeword value, its pattern in cluster 0,
// cluster 3 and cluster 6, as the widths of bar, space, bar, space, bar, space, bar, space in modules,
// one hexadecimal digit per width, first bar in the highest digit (the pattern the standard writes
// 31111136 is 0x31111136).
extern const std::array<std::array<std::uint32_t, 3>, 929> s_symbol_characters;
// The same patterns by cluster (0, 3, 6 at index 0, 1, 2), as 17 modules each (see ModulesOf).
extern const std::array<std::array<std::uint32_t, 929>, 3> s_cluster_modules;

// The 17 modules of a width pattern, first module in bit 16.
[[nodiscard]] constexpr std::uint32_t ModulesOf(std::uint32_t widths) {
  std::uint32_t bits = 0;
  for (int element = 0; element < 8; ++element) {
    const int width = static_cast<int>((widths >> (28 - 4 * element)) & 0xF);
    const std::uint32_t colour = element % 2 == 0 ? 1u : 0u;
    for (int m = 0; m < width; ++m) bits = (bits << 1) | colour;
  }
  return bits;
}

// The data codewords of `content` (the symbol length descriptor and padding excluded) written into
// `out`; the count, or -1 when they do not fit `out`.
[[nodiscard]] int EncodeData(std::string_view content, std::span<std::uint16_t> out);
// The same, with the choice of compaction stepped through every byte (EncodeData crosses long digit runs
// a period at a time); tests compare the two.
[[nodiscard]] int EncodeDataStepwise(std::string_view content, std::span<std::uint16_t> out);

// The symbol for data codewords already compacted (`data`: the codewords after the symbol length
// descriptor, padding excluded): descriptor, padding, error correction, row indicators and rows, as
// BuildPdf417 draws them after its compaction. Requires every data codeword below 929 and the options
// as for BuildPdf417.
[[nodiscard]] Pdf417Symbol AssembleSymbol(std::span<const std::uint16_t> data, const Pdf417Options& options);

// The recommended minimum error-correction level for a count of data codewords (length descriptor
// included).
[[nodiscard]] int RecommendedLevel(int dataCodewords);

}  // namespace pdf417
}  // namespace corvane
