// QR Code data masking (ISO/IEC 18004:2015, 7.8): the eight mask conditions, the penalty score that
// chooses among them, and the format information (7.9) that names the chosen mask and the level.
//
// The symbol is held as lines of W 64-bit words, once as rows and once as columns (bit k of a line
// is module k along it), so each penalty rule is a few shifts and population counts per line rather
// than a branch per module. W is 1 up to 64 modules, 2 up to 128 and 3 up to 192 (version 40 is 177).
// tests/barcode/qr/QrCodeTest.cpp scores symbols module by module as the rules are written and checks
// that this word-wise score picks the same masks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::qr_masking {

// Remainder of value * x^shift divided by `generator` (degree `shift`), carry-less (GF(2) polynomials).
constexpr unsigned BchRemainder(unsigned value, int shift, unsigned generator) {
  unsigned remainder = value << shift;
  for (int bit = 31; bit >= shift; --bit)
    if (remainder & (1u << bit)) remainder ^= generator << (bit - shift);
  return remainder;
}

// The 15 format information bits for a level's two indicator bits and a mask, bit 0 the least
// significant: BCH(15,5) with generator 0x537, then XOR 0x5412 so no word is all light.
constexpr unsigned FormatBits(unsigned levelBits, int mask) {
  const unsigned data = (levelBits << 3) | static_cast<unsigned>(mask);
  return ((data << 10) | BchRemainder(data, 10, 0x537)) ^ 0x5412;
}

// Calls place(row, col, bit) for every format information module, both copies.
template <typename Place>
void ForEachFormatModule(int size, Place&& place) {
  // First copy, around the top-left finder pattern (skipping the timing pattern at row/column 6).
  for (int i = 0; i <= 5; ++i) place(i, 8, i);
  place(7, 8, 6);
  place(8, 8, 7);
  place(8, 7, 8);
  for (int i = 9; i <= 14; ++i) place(8, 14 - i, i);
  // Second copy, split below the top-right and beside the bottom-left finder patterns.
  for (int i = 0; i <= 7; ++i) place(8, size - 1 - i, i);
  for (int i = 8; i <= 14; ++i) place(size - 15 + i, 8, i);
}

// Writes both copies of the format information for a level's indicator bits and `mask`, and the dark
// module, into a module grid, flagging them all as function modules.
template <typename Grid>
void WriteFormatInformation(Grid& modules, Grid& function, int size, unsigned levelBits, int mask) {
  const unsigned bits = FormatBits(levelBits, mask);
  ForEachFormatModule(size, [&](int row, int col, int bit) {
    modules[row][col] = static_cast<std::uint8_t>((bits >> bit) & 1u);
    function[row][col] = 1;
  });
  // The dark module.
  modules[size - 8][8] = 1;
  function[size - 8][8] = 1;
}

// The mask conditions of Table 10, with i the row and j the column.
constexpr bool MaskCondition(int mask, int i, int j) {
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// Inverts each module the function grid leaves to data whose position satisfies `mask`.
template <typename Grid>
void MaskModules(Grid& modules, const Grid& function, int size, int mask) {
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j)
      if (!function[i][j] && MaskCondition(mask, i, j)) modules[i][j] ^= 1;
}

constexpr int kMaxWords = 3;

template <int W>
struct Line {
  std::uint64_t w[W];
  std::uint64_t& operator[](int i) { return w[i]; }
  const std::uint64_t& operator[](int i) const { return w[i]; }
};

template <int W>
Line<W> operator&(const Line<W>& a, const Line<W>& b) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = a[i] & b[i];
  return r;
}
template <int W>
Line<W> operator|(const Line<W>& a, const Line<W>& b) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = a[i] | b[i];
  return r;
}
template <int W>
Line<W> operator^(const Line<W>& a, const Line<W>& b) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = a[i] ^ b[i];
  return r;
}
template <int W>
Line<W> operator~(const Line<W>& a) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = ~a[i];
  return r;
}
// Module k + shift moves to bit k; 1 <= shift <= 63.
template <int W>
Line<W> Shr(const Line<W>& a, int shift) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = (a[i] >> shift) | (i + 1 < W ? a[i + 1] << (64 - shift) : 0);
  return r;
}
template <int W>
Line<W> LowBits(int count) {
  Line<W> r;
  for (int i = 0; i < W; ++i) {
    const int bits = std::clamp(count - 64 * i, 0, 64);
    r[i] = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  }
  return r;
}
// Written out: the baseline x86-64 target has no population-count instruction, and std::popcount
// then becomes a library call, several per line and mask.
constexpr int CountWord(std::uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((word * 0x0101010101010101u) >> 56);
}
template <int W>
int CountOnes(const Line<W>& a) {
  int count = 0;
  for (int i = 0; i < W; ++i) count += CountWord(a[i]);
  return count;
}

template <int W>
struct BitMatrix {
  std::array<Line<W>, 64 * W> rows;     // word line i, bit j: module (i, j)
  std::array<Line<W>, 64 * W> columns;  // word line j, bit i: module (i, j)
};

// Every mask condition repeats every 12 rows and every 12 columns, so the pattern of line k (a row
// or a column) is the one of line k mod 12.
constexpr int kMaskPeriod = 12;

struct MaskPatterns {
  std::uint64_t rows[8][kMaskPeriod][kMaxWords]{};     // row i mod 12, bit j
  std::uint64_t columns[8][kMaskPeriod][kMaxWords]{};  // column j mod 12, bit i
};

constexpr MaskPatterns MakeMaskPatterns() {
  MaskPatterns patterns;
  for (int mask = 0; mask < 8; ++mask)
    for (int k = 0; k < kMaskPeriod; ++k)
      for (int along = 0; along < 64 * kMaxWords; ++along) {
        if (MaskCondition(mask, k, along)) patterns.rows[mask][k][along / 64] |= std::uint64_t{1} << (along % 64);
        if (MaskCondition(mask, along, k)) patterns.columns[mask][k][along / 64] |= std::uint64_t{1} << (along % 64);
      }
  return patterns;
}

inline constexpr MaskPatterns s_mask_patterns = MakeMaskPatterns();

template <int W>
Line<W> MaskLine(const std::uint64_t (&pattern)[kMaxWords]) {
  Line<W> r;
  for (int i = 0; i < W; ++i) r[i] = pattern[i];
  return r;
}

template <int W>
void PutModule(BitMatrix<W>& matrix, int row, int col, bool dark) {
  std::uint64_t& rowWord = matrix.rows[row][col / 64];
  std::uint64_t& colWord = matrix.columns[col][row / 64];
  const std::uint64_t rowBit = std::uint64_t{1} << (col % 64), colBit = std::uint64_t{1} << (row % 64);
  rowWord = dark ? rowWord | rowBit : rowWord & ~rowBit;
  colWord = dark ? colWord | colBit : colWord & ~colBit;
}

// Feature 1 (runs of five or more: 3 + excess) and feature 3 (1:1:3:1:1 with four light modules on
// one side: 40) along one line. `same` bit k says modules k and k + 1 match; a run of L modules is a
// stretch of L - 1 set bits, holding L - 4 windows of four, so a run of L >= 5 scores the count of its
// windows plus 2 for the stretch. The finder-like core 1011101 reads the same both ways; the two
// windows differ in their first module, so no start counts twice, and only windows lying wholly
// inside the symbol count.
template <int W>
int LinePenalty(const Line<W>& line, const Line<W>& sameMask, const Line<W>& windowMask) {
  const Line<W> same = ~(line ^ Shr(line, 1)) & sameMask;
  const Line<W> sameThree = same & Shr(same, 1) & Shr(same, 2);
  const Line<W> four = sameThree & Shr(same, 3);
  int penalty = CountOnes(four) + 2 * CountOnes(four & ~Shr(four, 1));
  const Line<W> core = line & ~Shr(line, 1) & Shr(line, 2) & Shr(line, 3) & Shr(line, 4) & ~Shr(line, 5) & Shr(line, 6);
  const Line<W> lightFour = ~line & sameThree;
  const Line<W> windows = ((core & Shr(lightFour, 7)) | (lightFour & Shr(core, 4))) & windowMask;
  for (int i = 0; i < W; ++i)
    if (windows[i] != 0) penalty += 40 * CountWord(windows[i]);  // rare: off the common path
  return penalty;
}

template <int W>
int PenaltyOf(const BitMatrix<W>& matrix, int size) {
  const Line<W> sameMask = LowBits<W>(size - 1);
  const Line<W> windowMask = LowBits<W>(size - 10);
  int penalty = 0;
  for (int k = 0; k < size; ++k)
    penalty += LinePenalty(matrix.rows[k], sameMask, windowMask) + LinePenalty(matrix.columns[k], sameMask, windowMask);
  // Feature 2: 2 x 2 blocks of one colour, 3 each, overlapping ones counted separately.
  for (int i = 0; i + 1 < size; ++i) {
    const Line<W>& top = matrix.rows[i];
    const Line<W>& bottom = matrix.rows[i + 1];
    penalty += 3 * CountOnes(~(top ^ Shr(top, 1)) & ~(bottom ^ Shr(bottom, 1)) & ~(top ^ bottom) & sameMask);
  }
  // Feature 4: 10 per full 5 % of dark modules away from half.
  int dark = 0;
  for (int i = 0; i < size; ++i) dark += CountOnes(matrix.rows[i]);
  const int total = size * size;
  return penalty + 10 * (std::abs(20 * dark - 10 * total) / total);
}

// The modules of a grid (any cell != 0 set) as rows and columns.
template <int W, typename Grid>
void Pack(const Grid& grid, int size, BitMatrix<W>& out) {
  for (int k = 0; k < size; ++k)
    for (int i = 0; i < W; ++i) out.rows[k][i] = out.columns[k][i] = 0;
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) {
      const std::uint64_t bit = grid[i][j] != 0 ? 1 : 0;
      out.rows[i][j / 64] |= bit << (j % 64);
      out.columns[j][i / 64] |= bit << (i % 64);
    }
}

// The unmasked symbol with `mask` applied to its data modules and that mask's format information
// written. Bits past the symbol's size stay clear, since `dataModules` has none there.
template <int W>
void ApplyMask(const BitMatrix<W>& unmasked, const BitMatrix<W>& dataModules, int size, unsigned levelBits, int mask,
               BitMatrix<W>& out) {
  for (int k = 0; k < size; ++k) {
    out.rows[k] = unmasked.rows[k] ^ (MaskLine<W>(s_mask_patterns.rows[mask][k % kMaskPeriod]) & dataModules.rows[k]);
    out.columns[k] =
        unmasked.columns[k] ^ (MaskLine<W>(s_mask_patterns.columns[mask][k % kMaskPeriod]) & dataModules.columns[k]);
  }
  const unsigned bits = FormatBits(levelBits, mask);
  ForEachFormatModule(size, [&](int row, int col, int bit) { PutModule(out, row, col, (bits >> bit) & 1u); });
}

// Masks `symbol` (size, modules and function grids, format area reserved) with `mask`, or with the
// lowest-penalty mask when it is -1 (ties to the lower number), writes the format information for
// `levelBits`, and answers its rows of '0' and '1'.
template <int W, typename Symbol>
std::vector<std::string> FinishLines(const Symbol& symbol, unsigned levelBits, int mask, int* maskUsed) {
  struct Work {
    BitMatrix<W> unmasked, dataModules, candidate;
  };
  static_assert(sizeof(Work) < 64 * 1024, "working storage stays on the stack");
  Work work;
  const int size = symbol.size;
  Pack<W>(symbol.modules, size, work.unmasked);
  Pack<W>(symbol.function, size, work.dataModules);
  const Line<W> inside = LowBits<W>(size);
  for (int k = 0; k < size; ++k) {
    work.dataModules.rows[k] = ~work.dataModules.rows[k] & inside;
    work.dataModules.columns[k] = ~work.dataModules.columns[k] & inside;
  }
  int bestMask = mask;
  if (mask < 0) {
    int bestPenalty = -1;
    for (int m = 0; m < 8; ++m) {
      ApplyMask(work.unmasked, work.dataModules, size, levelBits, m, work.candidate);
      const int penalty = PenaltyOf(work.candidate, size);
      if (bestPenalty < 0 || penalty < bestPenalty) {
        bestPenalty = penalty;
        bestMask = m;
      }
    }
  }
  if (maskUsed != nullptr) *maskUsed = bestMask;
  ApplyMask(work.unmasked, work.dataModules, size, levelBits, bestMask, work.candidate);
  std::vector<std::string> rows(size, std::string(size, '0'));
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j)
      if ((work.candidate.rows[i][j / 64] >> (j % 64)) & 1u) rows[i][j] = '1';
  return rows;
}

template <typename Symbol>
std::vector<std::string> FinishSymbol(const Symbol& symbol, unsigned levelBits, int mask = -1,
                                      int* maskUsed = nullptr) {
  if (symbol.size <= 64) return FinishLines<1>(symbol, levelBits, mask, maskUsed);
  if (symbol.size <= 128) return FinishLines<2>(symbol, levelBits, mask, maskUsed);
  return FinishLines<3>(symbol, levelBits, mask, maskUsed);
}

// The penalty score of a finished grid of modules.
template <typename Grid>
int PenaltyOfGrid(const Grid& modules, int size) {
  if (size <= 64) {
    BitMatrix<1> packed;
    Pack<1>(modules, size, packed);
    return PenaltyOf(packed, size);
  }
  BitMatrix<3> packed;
  Pack<3>(modules, size, packed);
  return PenaltyOf(packed, size);
}

}  // namespace corvane::qr_masking
