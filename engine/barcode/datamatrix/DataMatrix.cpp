// Data Matrix ECC 200 after ISO/IEC 16022:2006: encodation (clause 5.2), error correction (5.7),
// placement (Annex F) and symbol assembly. See the header for the subset.
#include "barcode/datamatrix/DataMatrix.h"

#include "barcode/ReedSolomon.h"
#include "barcode/datamatrix/DataMatrixEncodation.h"

#include <algorithm>
#include <span>

namespace corvane {
namespace dm_full {

// ECC 200 symbol attributes (Table 7): { rows, columns, data region rows, data region columns,
// data codewords, error-correction codewords, interleaved blocks }.
// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<DmSize, 30> s_sizes = {{
    {10, 10, 8, 8, 3, 5, 1},           {12, 12, 10, 10, 5, 7, 1},         {14, 14, 12, 12, 8, 10, 1},
    {16, 16, 14, 14, 12, 12, 1},       {18, 18, 16, 16, 18, 14, 1},       {20, 20, 18, 18, 22, 18, 1},
    {22, 22, 20, 20, 30, 20, 1},       {24, 24, 22, 22, 36, 24, 1},       {26, 26, 24, 24, 44, 28, 1},
    {32, 32, 14, 14, 62, 36, 1},       {36, 36, 16, 16, 86, 42, 1},       {40, 40, 18, 18, 114, 48, 1},
    {44, 44, 20, 20, 144, 56, 1},      {48, 48, 22, 22, 174, 68, 1},      {52, 52, 24, 24, 204, 84, 2},
    {64, 64, 14, 14, 280, 112, 2},     {72, 72, 16, 16, 368, 144, 4},     {80, 80, 18, 18, 456, 192, 4},
    {88, 88, 20, 20, 576, 224, 4},     {96, 96, 22, 22, 696, 272, 4},     {104, 104, 24, 24, 816, 336, 6},
    {120, 120, 18, 18, 1050, 408, 6},  {132, 132, 20, 20, 1304, 496, 8},  {144, 144, 22, 22, 1558, 620, 10},
    {8, 18, 6, 16, 5, 7, 1},           {8, 32, 6, 14, 10, 11, 1},         {12, 26, 10, 24, 16, 14, 1},
    {12, 36, 10, 16, 22, 18, 1},       {16, 36, 14, 16, 32, 24, 1},       {16, 48, 14, 22, 49, 28, 1},
}};
// clang-format on

namespace {

using namespace codewords;

constexpr int kSquareSizes = kSquareSizeCount;

// Ends a C40, Text or X12 run whose whole triplets are written: the bytes in `rest` go in ASCII after
// an unlatch, which is implied (5.2.5.2) when they take exactly the one codeword left in the symbol;
// with nothing left over, an unlatch comes only when the symbol has at least two codewords to spare.
void FinishTriplets(Stream& out, std::string_view rest) {
  const int restLength = AsciiLength(rest);
  if (restLength == 0) {
    if (out.Room() >= 1) out.Put(kUnlatch);
  } else if (!(restLength == 1 && out.Room() == 1)) {
    out.Put(kUnlatch);
  }
  PutAscii(out, rest, false);
}

// C40 or Text encodation (5.2.5, 5.2.6): values in triplets, two codewords each.
bool PutC40Text(Stream& out, std::string_view content, bool text) {
  out.Put(text ? kLatchText : kLatchC40);
  // The bytes whose values end on a triplet boundary, or two short of one (completed with Shift 1),
  // go in C40; the bytes after them, if any, in ASCII.
  std::size_t kept = content.size();
  int total = 0;
  std::array<std::uint8_t, 4> values{};
  for (const char c : content) total += C40TextValues(static_cast<unsigned char>(c), text, false, values);
  while (total % 3 == 1) total -= C40TextValues(static_cast<unsigned char>(content[--kept]), text, false, values);
  std::array<std::uint8_t, 3> triplet{};
  int filled = 0;
  auto emit = [&] {
    const int value = 1600 * triplet[0] + 40 * triplet[1] + triplet[2] + 1;
    out.Put(value / 256);
    out.Put(value % 256);
    filled = 0;
  };
  for (std::size_t i = 0; i < kept; ++i) {
    const int count = C40TextValues(static_cast<unsigned char>(content[i]), text, false, values);
    for (int v = 0; v < count; ++v) {
      triplet[filled++] = values[v];
      if (filled == 3) emit();
    }
  }
  if (filled == 2) {
    triplet[2] = 0;  // Shift 1 completes the last triplet
    emit();
  }
  FinishTriplets(out, content.substr(kept));
  return true;
}

// X12 encodation (5.2.7): as C40 without shifts; one or two bytes left over go in ASCII.
bool PutX12(Stream& out, std::string_view content) {
  for (const char c : content)
    if (X12Value(static_cast<unsigned char>(c)) < 0) return false;
  out.Put(kLatchX12);
  const std::size_t kept = content.size() - content.size() % 3;
  for (std::size_t i = 0; i < kept; i += 3) {
    const int value = 1600 * X12Value(static_cast<unsigned char>(content[i])) +
                      40 * X12Value(static_cast<unsigned char>(content[i + 1])) +
                      X12Value(static_cast<unsigned char>(content[i + 2])) + 1;
    out.Put(value / 256);
    out.Put(value % 256);
  }
  FinishTriplets(out, content.substr(kept));
  return true;
}

// EDIFACT encodation (5.2.8): bytes 32 to 94 as 6-bit values, four to three codewords. Bytes after the
// last whole group go in ASCII, after an unlatch value unless at most two symbol codewords remain,
// where the unlatch is implied.
bool PutEdifact(Stream& out, std::string_view content) {
  for (const char c : content)
    if (c < 32 || c > 94) return false;
  out.Put(kLatchEdifact);
  const std::size_t kept = content.size() - content.size() % 4;
  for (std::size_t i = 0; i < kept; i += 4) {
    const unsigned v0 = content[i] & 63u, v1 = content[i + 1] & 63u, v2 = content[i + 2] & 63u,
                   v3 = content[i + 3] & 63u;
    out.Put(static_cast<int>((v0 << 2) | (v1 >> 4)));
    out.Put(static_cast<int>(((v1 & 15u) << 4) | (v2 >> 2)));
    out.Put(static_cast<int>(((v2 & 3u) << 6) | v3));
  }
  const std::string_view rest = content.substr(kept);
  if (out.Room() > 2) out.Put(kEdifactUnlatch << 2);  // the unlatch value alone, its last 2 bits 0
  PutAscii(out, rest, false);
  return true;
}

// Base 256 encodation (5.2.9): a length field and the bytes, each randomised by the 255-state
// algorithm with its own codeword position.
bool PutBase256(Stream& out, std::string_view content) {
  if (content.size() > static_cast<std::size_t>(kMaxBase256Run)) return false;
  PutBase256Run(out, content);
  return true;
}

bool PutEncodation(Stream& out, std::string_view content, DmEncodation encodation, bool gs1) {
  if (gs1) {
    out.Put(kFnc1);
    PutAscii(out, content, true);
    return true;
  }
  switch (encodation) {
    case DmEncodation::Ascii: PutAscii(out, content, false); return true;
    case DmEncodation::C40: return PutC40Text(out, content, false);
    case DmEncodation::Text: return PutC40Text(out, content, true);
    case DmEncodation::X12: return PutX12(out, content);
    case DmEncodation::Edifact: return PutEdifact(out, content);
    case DmEncodation::Base256: return PutBase256(out, content);
  }
  return false;
}

// ---- Placement ----

constexpr int kMaxMapping = 132;  // 144 x 144 less its six finder and clock pairs

// Annex F placement of the codewords into the mapping matrix (nrow x ncol), cells -1 until set.
class Placement {
 public:
  Placement(int nrow, int ncol, std::span<const std::uint8_t> codewords)
      : nrow_(nrow), ncol_(ncol), codewords_(codewords) {
    for (int r = 0; r < nrow; ++r) std::fill_n(cells_[r].begin(), ncol, std::int8_t{-1});
  }

  void Run() {
    int row = 4, col = 0, index = 0;
    do {
      if (row == nrow_ && col == 0) Corner(index++, kCorner1);
      if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0) Corner(index++, kCorner2);
      if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4) Corner(index++, kCorner3);
      if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0) Corner(index++, kCorner4);
      do {
        if (row < nrow_ && col >= 0 && cells_[row][col] < 0) orvex_dm_utah(row, col, index++);
        row -= 2;
        col += 2;
      } while (row >= 0 && col < ncol_);
      row += 1;
      col += 3;
      do {
        if (row >= 0 && col < ncol_ && cells_[row][col] < 0) orvex_dm_utah(row, col, index++);
        row += 2;
        col -= 2;
      } while (row < nrow_ && col >= 0);
      row += 3;
      col += 1;
    } while (row < nrow_ || col < ncol_);
    if (cells_[nrow_ - 1][ncol_ - 1] < 0) {
      cells_[nrow_ - 1][ncol_ - 1] = cells_[nrow_ - 2][ncol_ - 2] = 1;
      cells_[nrow_ - 1][ncol_ - 2] = cells_[nrow_ - 2][ncol_ - 1] = 0;
    }
  }

  [[nodiscard]] bool Dark(int row, int col) const { return cells_[row][col] == 1; }

 private:
  // Corner shapes as (row, col) with negative numbers counted from nrow / ncol.
  using Shape = std::array<std::array<int, 2>, 8>;
  static constexpr Shape kCorner1 = {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
  static constexpr Shape kCorner2 = {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}};
  static constexpr Shape kCorner3 = {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
  static constexpr Shape kCorner4 = {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}};

  void Module(int row, int col, int index, int bit) {
    if (row < 0) {
      row += nrow_;
      col += 4 - ((nrow_ + 4) % 8);
    }
    if (col < 0) {
      col += ncol_;
      row += 4 - ((ncol_ + 4) % 8);
    }
    if (row < 0 || col < 0 || row >= nrow_ || col >= ncol_) return;
    cells_[row][col] = static_cast<std::int8_t>((codewords_[index] >> (8 - bit)) & 1u);
  }
  // The utah shape: the usual 8 modules of a codeword, anchored at its bottom-right module.
  void orvex_dm_utah(int row, int col, int index) {
    constexpr int kShape[8][2] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}};
    for (int bit = 0; bit < 8; ++bit) Module(row + kShape[bit][0], col + kShape[bit][1], index, bit + 1);
  }
  void Corner(int index, const Shape& shape) {
    for (int bit = 0; bit < 8; ++bit) {
      const int r = shape[bit][0] < 0 ? nrow_ + shape[bit][0] : shape[bit][0];
      const int c = shape[bit][1] < 0 ? ncol_ + shape[bit][1] : shape[bit][1];
      Module(r, c, index, bit + 1);
    }
  }

  int nrow_, ncol_;
  std::span<const std::uint8_t> codewords_;
  std::array<std::array<std::int8_t, kMaxMapping>, kMaxMapping> cells_;
};

// Whether module (r, c) of one region's frame is dark: left column and bottom row solid, top row and
// right column alternating (the clock track), the solid lines winning where they meet.
bool FrameDark(int r, int c, int lastRow, int lastCol) {
  if (c == 0 || r == lastRow) return true;
  if (r == 0) return c % 2 == 0;
  if (c == lastCol) return r % 2 == 1;
  return false;
}

}  // namespace

// Interleaved blocks (5.7.2): the codeword at position p of the whole sequence belongs to block
// p mod B, data and error correction alike. Every size but 144 x 144 has a data count divisible by B;
// there the data ends in block 7, so the error correction starts with block 8.
int AddErrorCorrection(const DmSize& size, std::span<std::uint8_t> codewords) {
  const int blocks = size.blocks;
  const int eccPerBlock = size.eccCodewords / blocks;
  const ReedSolomonEncoder encoder(kDataMatrixField, eccPerBlock, 1);
  std::array<std::uint8_t, kMaxDataCodewords> blockData{};  // a block holds up to 175 (120 x 120)
  std::array<std::uint8_t, ReedSolomonEncoder::kMaxDegree> ecc{};
  for (int b = 0; b < blocks; ++b) {
    int length = 0;
    for (int i = b; i < size.dataCodewords; i += blocks) blockData[length++] = codewords[i];
    encoder.Encode(std::span(blockData).first(length), std::span(ecc).first(eccPerBlock));
    const int first = size.dataCodewords + ((b - size.dataCodewords) % blocks + blocks) % blocks;
    for (int j = 0; j < eccPerBlock; ++j) codewords[first + j * blocks] = ecc[j];
  }
  return size.dataCodewords + size.eccCodewords;
}

bool EncodeAt(std::string_view content, DmEncodation encodation, bool gs1, int sizeIndex, DmEncoded& out) {
  const DmSize& size = s_sizes[sizeIndex];
  Stream stream(out.codewords, size.dataCodewords);
  if (!PutEncodation(stream, content, encodation, gs1) || !stream.Fits()) return false;
  stream.Pad();
  out.size = &size;
  out.length = size.dataCodewords;
  return true;
}

bool Encode(std::string_view content, DmEncodation encodation, DmShape shape, bool gs1, DmEncoded& out) {
  // One pass with all the room of the largest symbol gives the length; the end-of-data rules save
  // at most one codeword when a symbol has little room left, so no size with a capacity below that
  // length less one can hold the data, and the search starts at the first size that might.
  Stream measure(out.codewords, kMaxDataCodewords);
  if (!PutEncodation(measure, content, encodation, gs1)) return false;
  const int atLeast = measure.Length() - 1;
  const int first = shape == DmShape::Square ? 0 : kSquareSizes;
  const int last = shape == DmShape::Square ? kSquareSizes : static_cast<int>(s_sizes.size());
  for (int s = first; s < last; ++s)
    if (s_sizes[s].dataCodewords >= atLeast && EncodeAt(content, encodation, gs1, s, out)) return true;
  return false;
}

std::vector<std::string> Draw(const DmEncoded& encoded) {
  const DmSize& size = *encoded.size;
  std::array<std::uint8_t, 1558 + 620> codewords;
  std::copy_n(encoded.codewords.begin(), size.dataCodewords, codewords.begin());
  const int total = AddErrorCorrection(size, codewords);

  const int nrow = size.RegionsDown() * size.regionRows, ncol = size.RegionsAcross() * size.regionCols;
  thread_local Placement placement(1, 1, {});  // 17 KB, reused by every symbol of the thread
  placement = Placement(nrow, ncol, std::span(codewords).first(total));
  placement.Run();

  const int frameRows = size.regionRows + 2, frameCols = size.regionCols + 2;
  std::vector<std::string> rows(size.rows, std::string(size.cols, '0'));
  for (int row = 0; row < size.rows; ++row)
    for (int col = 0; col < size.cols; ++col) {
      const int r = row % frameRows, c = col % frameCols;
      const bool inData = r >= 1 && r <= size.regionRows && c >= 1 && c <= size.regionCols;
      const bool dark =
          inData ? placement.Dark(row / frameRows * size.regionRows + r - 1, col / frameCols * size.regionCols + c - 1)
                 : FrameDark(r, c, frameRows - 1, frameCols - 1);
      if (dark) rows[row][col] = '1';
    }
  return rows;
}

}  // namespace dm_full

std::vector<std::string> BuildDataMatrix(std::string_view content, DmShape shape) {
  return BuildDataMatrix(content, DmOptions{.shape = shape});
}

std::vector<std::string> BuildDataMatrix(std::string_view content, const DmOptions& options) {
  using namespace dm_full;
  thread_local DmEncoded encoded;
  const bool fits = options.asciiOnly ? Encode(content, DmEncodation::Ascii, options.shape, false, encoded)
                                      : EncodeMixed(content, options.shape, false, encoded);
  // The smallest size that holds the content is chosen, so past the cap no allowed size holds it.
  if (!fits || encoded.size->rows > options.maxRows) return {};
  return Draw(encoded);
}

std::vector<std::string> BuildGs1DataMatrix(std::string_view content) {
  using namespace dm_full;
  for (const char c : content)
    if ((c < 32 || c > 126) && c != codewords::kGroupSeparator) return {};
  thread_local DmEncoded encoded;
  if (!EncodeMixed(content, DmShape::Square, true, encoded)) return {};
  return Draw(encoded);
}

}  // namespace corvane
