// QR Code, ISO/IEC 18004:2015 Model 2, every version and level. The steps follow the standard's
// encoding procedure (clause 7.1): data analysis and segmentation, data encoding, error correction
// and interleaving, module placement, masking, format and version information.
#include "barcode/qr/QrCode.h"

#include "barcode/qr/QrMasking.h"

#include "barcode/ReedSolomon.h"
#include "barcode/Utf8Eci.h"
#include "value/Value.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace corvane {
namespace qr_full {

// Error-correction characteristics (the standard's Table 9): per version the total codeword count
// and, for L, M, Q, H, the two block groups as { blocks, codewords per block (c), data codewords (k) }.
// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<QrVersionRow, kMaxVersion + 1> s_qr_versions = {{
    /* unused */ {0, {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}}},
    /*  1 */ {  26, {{{1, 26, 19}, {0, 0, 0}}, {{1, 26, 16}, {0, 0, 0}}, {{1, 26, 13}, {0, 0, 0}}, {{1, 26, 9}, {0, 0, 0}}}},
    /*  2 */ {  44, {{{1, 44, 34}, {0, 0, 0}}, {{1, 44, 28}, {0, 0, 0}}, {{1, 44, 22}, {0, 0, 0}}, {{1, 44, 16}, {0, 0, 0}}}},
    /*  3 */ {  70, {{{1, 70, 55}, {0, 0, 0}}, {{1, 70, 44}, {0, 0, 0}}, {{2, 35, 17}, {0, 0, 0}}, {{2, 35, 13}, {0, 0, 0}}}},
    /*  4 */ { 100, {{{1, 100, 80}, {0, 0, 0}}, {{2, 50, 32}, {0, 0, 0}}, {{2, 50, 24}, {0, 0, 0}}, {{4, 25, 9}, {0, 0, 0}}}},
    /*  5 */ { 134, {{{1, 134, 108}, {0, 0, 0}}, {{2, 67, 43}, {0, 0, 0}}, {{2, 33, 15}, {2, 34, 16}}, {{2, 33, 11}, {2, 34, 12}}}},
    /*  6 */ { 172, {{{2, 86, 68}, {0, 0, 0}}, {{4, 43, 27}, {0, 0, 0}}, {{4, 43, 19}, {0, 0, 0}}, {{4, 43, 15}, {0, 0, 0}}}},
    /*  7 */ { 196, {{{2, 98, 78}, {0, 0, 0}}, {{4, 49, 31}, {0, 0, 0}}, {{2, 32, 14}, {4, 33, 15}}, {{4, 39, 13}, {1, 40, 14}}}},
    /*  8 */ { 242, {{{2, 121, 97}, {0, 0, 0}}, {{2, 60, 38}, {2, 61, 39}}, {{4, 40, 18}, {2, 41, 19}}, {{4, 40, 14}, {2, 41, 15}}}},
    /*  9 */ { 292, {{{2, 146, 116}, {0, 0, 0}}, {{3, 58, 36}, {2, 59, 37}}, {{4, 36, 16}, {4, 37, 17}}, {{4, 36, 12}, {4, 37, 13}}}},
    /* 10 */ { 346, {{{2, 86, 68}, {2, 87, 69}}, {{4, 69, 43}, {1, 70, 44}}, {{6, 43, 19}, {2, 44, 20}}, {{6, 43, 15}, {2, 44, 16}}}},
    /* 11 */ { 404, {{{4, 101, 81}, {0, 0, 0}}, {{1, 80, 50}, {4, 81, 51}}, {{4, 50, 22}, {4, 51, 23}}, {{3, 36, 12}, {8, 37, 13}}}},
    /* 12 */ { 466, {{{2, 116, 92}, {2, 117, 93}}, {{6, 58, 36}, {2, 59, 37}}, {{4, 46, 20}, {6, 47, 21}}, {{7, 42, 14}, {4, 43, 15}}}},
    /* 13 */ { 532, {{{4, 133, 107}, {0, 0, 0}}, {{8, 59, 37}, {1, 60, 38}}, {{8, 44, 20}, {4, 45, 21}}, {{12, 33, 11}, {4, 34, 12}}}},
    /* 14 */ { 581, {{{3, 145, 115}, {1, 146, 116}}, {{4, 64, 40}, {5, 65, 41}}, {{11, 36, 16}, {5, 37, 17}}, {{11, 36, 12}, {5, 37, 13}}}},
    /* 15 */ { 655, {{{5, 109, 87}, {1, 110, 88}}, {{5, 65, 41}, {5, 66, 42}}, {{5, 54, 24}, {7, 55, 25}}, {{11, 36, 12}, {7, 37, 13}}}},
    /* 16 */ { 733, {{{5, 122, 98}, {1, 123, 99}}, {{7, 73, 45}, {3, 74, 46}}, {{15, 43, 19}, {2, 44, 20}}, {{3, 45, 15}, {13, 46, 16}}}},
    /* 17 */ { 815, {{{1, 135, 107}, {5, 136, 108}}, {{10, 74, 46}, {1, 75, 47}}, {{1, 50, 22}, {15, 51, 23}}, {{2, 42, 14}, {17, 43, 15}}}},
    /* 18 */ { 901, {{{5, 150, 120}, {1, 151, 121}}, {{9, 69, 43}, {4, 70, 44}}, {{17, 50, 22}, {1, 51, 23}}, {{2, 42, 14}, {19, 43, 15}}}},
    /* 19 */ { 991, {{{3, 141, 113}, {4, 142, 114}}, {{3, 70, 44}, {11, 71, 45}}, {{17, 47, 21}, {4, 48, 22}}, {{9, 39, 13}, {16, 40, 14}}}},
    /* 20 */ {1085, {{{3, 135, 107}, {5, 136, 108}}, {{3, 67, 41}, {13, 68, 42}}, {{15, 54, 24}, {5, 55, 25}}, {{15, 43, 15}, {10, 44, 16}}}},
    /* 21 */ {1156, {{{4, 144, 116}, {4, 145, 117}}, {{17, 68, 42}, {0, 0, 0}}, {{17, 50, 22}, {6, 51, 23}}, {{19, 46, 16}, {6, 47, 17}}}},
    /* 22 */ {1258, {{{2, 139, 111}, {7, 140, 112}}, {{17, 74, 46}, {0, 0, 0}}, {{7, 54, 24}, {16, 55, 25}}, {{34, 37, 13}, {0, 0, 0}}}},
    /* 23 */ {1364, {{{4, 151, 121}, {5, 152, 122}}, {{4, 75, 47}, {14, 76, 48}}, {{11, 54, 24}, {14, 55, 25}}, {{16, 45, 15}, {14, 46, 16}}}},
    /* 24 */ {1474, {{{6, 147, 117}, {4, 148, 118}}, {{6, 73, 45}, {14, 74, 46}}, {{11, 54, 24}, {16, 55, 25}}, {{30, 46, 16}, {2, 47, 17}}}},
    /* 25 */ {1588, {{{8, 132, 106}, {4, 133, 107}}, {{8, 75, 47}, {13, 76, 48}}, {{7, 54, 24}, {22, 55, 25}}, {{22, 45, 15}, {13, 46, 16}}}},
    /* 26 */ {1706, {{{10, 142, 114}, {2, 143, 115}}, {{19, 74, 46}, {4, 75, 47}}, {{28, 50, 22}, {6, 51, 23}}, {{33, 46, 16}, {4, 47, 17}}}},
    /* 27 */ {1828, {{{8, 152, 122}, {4, 153, 123}}, {{22, 73, 45}, {3, 74, 46}}, {{8, 53, 23}, {26, 54, 24}}, {{12, 45, 15}, {28, 46, 16}}}},
    /* 28 */ {1921, {{{3, 147, 117}, {10, 148, 118}}, {{3, 73, 45}, {23, 74, 46}}, {{4, 54, 24}, {31, 55, 25}}, {{11, 45, 15}, {31, 46, 16}}}},
    /* 29 */ {2051, {{{7, 146, 116}, {7, 147, 117}}, {{21, 73, 45}, {7, 74, 46}}, {{1, 53, 23}, {37, 54, 24}}, {{19, 45, 15}, {26, 46, 16}}}},
    /* 30 */ {2185, {{{5, 145, 115}, {10, 146, 116}}, {{19, 75, 47}, {10, 76, 48}}, {{15, 54, 24}, {25, 55, 25}}, {{23, 45, 15}, {25, 46, 16}}}},
    /* 31 */ {2323, {{{13, 145, 115}, {3, 146, 116}}, {{2, 74, 46}, {29, 75, 47}}, {{42, 54, 24}, {1, 55, 25}}, {{23, 45, 15}, {28, 46, 16}}}},
    /* 32 */ {2465, {{{17, 145, 115}, {0, 0, 0}}, {{10, 74, 46}, {23, 75, 47}}, {{10, 54, 24}, {35, 55, 25}}, {{19, 45, 15}, {35, 46, 16}}}},
    /* 33 */ {2611, {{{17, 145, 115}, {1, 146, 116}}, {{14, 74, 46}, {21, 75, 47}}, {{29, 54, 24}, {19, 55, 25}}, {{11, 45, 15}, {46, 46, 16}}}},
    /* 34 */ {2761, {{{13, 145, 115}, {6, 146, 116}}, {{14, 74, 46}, {23, 75, 47}}, {{44, 54, 24}, {7, 55, 25}}, {{59, 46, 16}, {1, 47, 17}}}},
    /* 35 */ {2876, {{{12, 151, 121}, {7, 152, 122}}, {{12, 75, 47}, {26, 76, 48}}, {{39, 54, 24}, {14, 55, 25}}, {{22, 45, 15}, {41, 46, 16}}}},
    /* 36 */ {3034, {{{6, 151, 121}, {14, 152, 122}}, {{6, 75, 47}, {34, 76, 48}}, {{46, 54, 24}, {10, 55, 25}}, {{2, 45, 15}, {64, 46, 16}}}},
    /* 37 */ {3196, {{{17, 152, 122}, {4, 153, 123}}, {{29, 74, 46}, {14, 75, 47}}, {{49, 54, 24}, {10, 55, 25}}, {{24, 45, 15}, {46, 46, 16}}}},
    /* 38 */ {3362, {{{4, 152, 122}, {18, 153, 123}}, {{13, 74, 46}, {32, 75, 47}}, {{48, 54, 24}, {14, 55, 25}}, {{42, 45, 15}, {32, 46, 16}}}},
    /* 39 */ {3532, {{{20, 147, 117}, {4, 148, 118}}, {{40, 75, 47}, {7, 76, 48}}, {{43, 54, 24}, {22, 55, 25}}, {{10, 45, 15}, {67, 46, 16}}}},
    /* 40 */ {3706, {{{19, 148, 118}, {6, 149, 119}}, {{18, 75, 47}, {31, 76, 48}}, {{34, 54, 24}, {34, 55, 25}}, {{20, 45, 15}, {61, 46, 16}}}},
}};
// clang-format on

// Row/column coordinates of the alignment pattern centres (the standard's Table E.1).
// A table in its standard shape, kept as it is laid out.
// clang-format off
const std::array<QrAlignmentRow, kMaxVersion + 1> s_qr_alignment = {{
    /* unused */ {0, {0, 0, 0, 0, 0, 0, 0}},
    /*  1 */ {0, {0, 0, 0, 0, 0, 0, 0}},
    /*  2 */ {2, {6, 18, 0, 0, 0, 0, 0}},
    /*  3 */ {2, {6, 22, 0, 0, 0, 0, 0}},
    /*  4 */ {2, {6, 26, 0, 0, 0, 0, 0}},
    /*  5 */ {2, {6, 30, 0, 0, 0, 0, 0}},
    /*  6 */ {2, {6, 34, 0, 0, 0, 0, 0}},
    /*  7 */ {3, {6, 22, 38, 0, 0, 0, 0}},
    /*  8 */ {3, {6, 24, 42, 0, 0, 0, 0}},
    /*  9 */ {3, {6, 26, 46, 0, 0, 0, 0}},
    /* 10 */ {3, {6, 28, 50, 0, 0, 0, 0}},
    /* 11 */ {3, {6, 30, 54, 0, 0, 0, 0}},
    /* 12 */ {3, {6, 32, 58, 0, 0, 0, 0}},
    /* 13 */ {3, {6, 34, 62, 0, 0, 0, 0}},
    /* 14 */ {4, {6, 26, 46, 66, 0, 0, 0}},
    /* 15 */ {4, {6, 26, 48, 70, 0, 0, 0}},
    /* 16 */ {4, {6, 26, 50, 74, 0, 0, 0}},
    /* 17 */ {4, {6, 30, 54, 78, 0, 0, 0}},
    /* 18 */ {4, {6, 30, 56, 82, 0, 0, 0}},
    /* 19 */ {4, {6, 30, 58, 86, 0, 0, 0}},
    /* 20 */ {4, {6, 34, 62, 90, 0, 0, 0}},
    /* 21 */ {5, {6, 28, 50, 72, 94, 0, 0}},
    /* 22 */ {5, {6, 26, 50, 74, 98, 0, 0}},
    /* 23 */ {5, {6, 30, 54, 78, 102, 0, 0}},
    /* 24 */ {5, {6, 28, 54, 80, 106, 0, 0}},
    /* 25 */ {5, {6, 32, 58, 84, 110, 0, 0}},
    /* 26 */ {5, {6, 30, 58, 86, 114, 0, 0}},
    /* 27 */ {5, {6, 34, 62, 90, 118, 0, 0}},
    /* 28 */ {6, {6, 26, 50, 74, 98, 122, 0}},
    /* 29 */ {6, {6, 30, 54, 78, 102, 126, 0}},
    /* 30 */ {6, {6, 26, 52, 78, 104, 130, 0}},
    /* 31 */ {6, {6, 30, 56, 82, 108, 134, 0}},
    /* 32 */ {6, {6, 34, 60, 86, 112, 138, 0}},
    /* 33 */ {6, {6, 30, 58, 86, 114, 142, 0}},
    /* 34 */ {6, {6, 34, 62, 90, 118, 146, 0}},
    /* 35 */ {7, {6, 30, 54, 78, 102, 126, 150}},
    /* 36 */ {7, {6, 24, 50, 76, 102, 128, 154}},
    /* 37 */ {7, {6, 28, 54, 80, 106, 132, 158}},
    /* 38 */ {7, {6, 32, 58, 84, 110, 136, 162}},
    /* 39 */ {7, {6, 26, 54, 82, 110, 138, 166}},
    /* 40 */ {7, {6, 30, 58, 86, 114, 142, 170}},
}};
// clang-format on

namespace {

constexpr int kMaxTotalCodewords = 3706;  // version 40
constexpr int kMaxDataCodewords = 2956;   // version 40-L
constexpr int kMaxBlocks = 81;            // version 40-H
constexpr int kMaxBlockEcc = 30;

constexpr unsigned kEciIndicator = 0b0111;
constexpr unsigned kUtf8Designator = 26;
constexpr int kEciBits = 4 + 8;  // indicator and a one-byte designator (0 to 127)
constexpr unsigned kVersionGenerator = 0x1F25;

constexpr int SymbolSize(int version) { return 17 + 4 * version; }

// Mode indicators and character count widths (Tables 2 and 3): versions 1-9, 10-26 and 27-40.
constexpr unsigned kModeIndicator[3] = {0b0001, 0b0010, 0b0100};
constexpr int kCountBits[3][3] = {{10, 9, 8}, {12, 11, 16}, {14, 13, 16}};
constexpr int kClassFirstVersion[3] = {1, 10, 27};
constexpr int kClassLastVersion[3] = {9, 26, 40};

constexpr int VersionClass(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

// Format information error-correction level bits (Table 12): L 01, M 00, Q 11, H 10.
constexpr unsigned kLevelBits[4] = {0b01, 0b00, 0b11, 0b10};

// Alphanumeric values (Table 5) of bytes 0..127; -1 for a byte outside the 45-character set.
constexpr std::array<std::int8_t, 128> MakeAlphanumericTable() {
  std::array<std::int8_t, 128> table{};
  for (auto& value : table) value = -1;
  constexpr std::string_view kCharset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (std::size_t i = 0; i < kCharset.size(); ++i)
    table[static_cast<unsigned char>(kCharset[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 128> s_alphanumeric = MakeAlphanumericTable();

constexpr int AlphanumericValue(unsigned char byte) { return byte < 128 ? s_alphanumeric[byte] : -1; }

// Optimal segmentation (fewest bits) for the count widths of one version class, by dynamic
// programming over the content: cost[m] is the least cost of the prefix with its last byte in mode
// m, in sixths of a bit so that numeric (10 bits per 3 digits) and alphanumeric (11 bits per 2
// characters) per-character costs are whole numbers. A segment that ends mid-group costs the next
// whole bit, which rounding the cost up to a multiple of 6 at each mode change gives exactly.
// Returns the bit count of all segments, or -1 when the content is empty of encodable bytes.
constexpr int kSixths[3] = {20, 33, 48};
constexpr int kUnreachable = 1 << 30;

constexpr int RoundUpToBit(int sixths) { return (sixths + 5) / 6 * 6; }

bool Encodable(int mode, unsigned char byte) {
  if (mode == 0) return byte >= '0' && byte <= '9';
  if (mode == 1) return AlphanumericValue(byte) >= 0;
  return true;
}

int SegmentBits(std::string_view content, int versionClass, std::span<QrMode> modes) {
  const int n = static_cast<int>(content.size());
  if (n == 0) return 0;
  // previous[i][m]: the mode of byte i - 1 on the best route that puts byte i in mode m.
  std::array<std::array<std::uint8_t, 3>, kMaxContentChars> previous;
  std::array<int, 3> cost{};
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(content[i]);
    std::array<int, 3> next{};
    for (int m = 0; m < 3; ++m) {
      next[m] = kUnreachable;
      previous[i][m] = static_cast<std::uint8_t>(m);
      if (!Encodable(m, byte)) continue;
      const int header = 6 * (4 + kCountBits[versionClass][m]);
      if (i == 0) {
        next[m] = header + kSixths[m];
        continue;
      }
      if (cost[m] < kUnreachable) next[m] = cost[m] + kSixths[m];
      for (int from = 0; from < 3; ++from) {
        if (from == m || cost[from] >= kUnreachable) continue;
        const int switched = RoundUpToBit(cost[from]) + header + kSixths[m];
        if (switched < next[m]) {
          next[m] = switched;
          previous[i][m] = static_cast<std::uint8_t>(from);
        }
      }
    }
    cost = next;
  }
  int mode = 0;
  for (int m = 1; m < 3; ++m)
    if (RoundUpToBit(cost[m]) < RoundUpToBit(cost[mode])) mode = m;
  const int bits = RoundUpToBit(cost[mode]) / 6;
  for (int i = n - 1; i >= 0; --i) {
    modes[i] = static_cast<QrMode>(mode);
    mode = previous[i][mode];
  }
  return bits;
}

// Appends bits most significant first; the buffer need not be cleared beforehand.
class BitWriter {
 public:
  explicit BitWriter(std::span<std::uint8_t> buffer) : buffer_(buffer) {}
  void Put(unsigned value, int bitCount) {
    accumulator_ = (accumulator_ << bitCount) | value;
    pending_ += bitCount;
    while (pending_ >= 8) {
      pending_ -= 8;
      buffer_[bytes_++] = static_cast<std::uint8_t>(accumulator_ >> pending_);
    }
  }
  // Zero bits up to the next codeword boundary.
  void Flush() {
    if (pending_ > 0) Put(0, 8 - pending_);
  }
  [[nodiscard]] int Length() const { return 8 * bytes_ + pending_; }
  [[nodiscard]] int Bytes() const { return bytes_; }

 private:
  std::span<std::uint8_t> buffer_;
  std::uint64_t accumulator_ = 0;
  int pending_ = 0;
  int bytes_ = 0;
};

void PutSegment(BitWriter& writer, std::string_view text, QrMode mode, int versionClass) {
  const int m = static_cast<int>(mode);
  writer.Put(kModeIndicator[m], 4);
  writer.Put(static_cast<unsigned>(text.size()), kCountBits[versionClass][m]);
  std::size_t i = 0;
  switch (mode) {
    case QrMode::Numeric:
      // Groups of three digits in 10 bits; a last group of two in 7, of one in 4.
      for (; i + 3 <= text.size(); i += 3)
        writer.Put(static_cast<unsigned>((text[i] - '0') * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0')), 10);
      if (text.size() - i == 2) writer.Put(static_cast<unsigned>((text[i] - '0') * 10 + (text[i + 1] - '0')), 7);
      if (text.size() - i == 1) writer.Put(static_cast<unsigned>(text[i] - '0'), 4);
      break;
    case QrMode::Alphanumeric:
      // Pairs as 45 x first + second in 11 bits; a last single character in 6.
      for (; i + 2 <= text.size(); i += 2)
        writer.Put(static_cast<unsigned>(45 * AlphanumericValue(static_cast<unsigned char>(text[i])) +
                                         AlphanumericValue(static_cast<unsigned char>(text[i + 1]))),
                   11);
      if (i < text.size()) writer.Put(static_cast<unsigned>(AlphanumericValue(static_cast<unsigned char>(text[i]))), 6);
      break;
    case QrMode::Byte:
      for (const char byte : text) writer.Put(static_cast<unsigned char>(byte), 8);
      break;
  }
}

// Data encoding (clause 7.4): ECI header, segments, terminator, padding to the data capacity.
void BuildDataCodewords(std::string_view content, const QrPlan& plan, std::span<std::uint8_t> data) {
  const int versionClass = VersionClass(plan.version);
  BitWriter writer(data);
  if (plan.utf8Eci) {
    writer.Put(kEciIndicator, 4);
    writer.Put(kUtf8Designator, 8);
  }
  if (plan.singleByteSegment) PutSegment(writer, content, QrMode::Byte, versionClass);
  for (std::size_t begin = 0; begin < content.size() && !plan.singleByteSegment;) {
    std::size_t end = begin + 1;
    while (end < content.size() && plan.modes[end] == plan.modes[begin]) ++end;
    PutSegment(writer, content.substr(begin, end - begin), plan.modes[begin], versionClass);
    begin = end;
  }
  const int capacityBits = 8 * static_cast<int>(data.size());
  writer.Put(0, std::min(4, capacityBits - writer.Length()));
  writer.Flush();
  for (int index = writer.Bytes(), pad = 0; index < static_cast<int>(data.size()); ++index, ++pad)
    data[index] = pad % 2 == 0 ? 236 : 17;
}

// Error correction and interleaving (clauses 7.5 and 7.6).
int BuildFinalCodewords(const QrLevelBlocks& blocks, std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  const int eccCount = blocks.first.totalCodewords - blocks.first.dataCodewords;  // equal in both groups
  const ReedSolomonEncoder encoder(kQrField, eccCount, 0);
  std::array<std::array<std::uint8_t, kMaxBlockEcc>, kMaxBlocks> ecc;
  const int firstBlocks = blocks.first.blocks;
  const int blockCount = firstBlocks + blocks.second.blocks;
  auto BlockStart = [&](int b) {
    return b < firstBlocks ? b * blocks.first.dataCodewords
                           : firstBlocks * blocks.first.dataCodewords + (b - firstBlocks) * blocks.second.dataCodewords;
  };
  auto BlockLength = [&](int b) { return b < firstBlocks ? blocks.first.dataCodewords : blocks.second.dataCodewords; };
  for (int b = 0; b < blockCount; ++b)
    encoder.Encode(data.subspan(BlockStart(b), BlockLength(b)), std::span(ecc[b]).first(eccCount));

  // The i-th data codeword of every block that has one, then the error correction likewise; only
  // the longer blocks of the second group have a last data codeword.
  int length = 0;
  const int longest = blocks.second.blocks > 0 ? blocks.second.dataCodewords : blocks.first.dataCodewords;
  for (int i = 0; i < longest; ++i)
    for (int b = 0; b < blockCount; ++b)
      if (i < BlockLength(b)) out[length++] = data[BlockStart(b) + i];
  for (int i = 0; i < eccCount; ++i)
    for (int b = 0; b < blockCount; ++b) out[length++] = ecc[b][i];
  return length;
}

void SetFunction(QrSymbol& grid, int row, int col, bool dark) {
  grid.modules[row][col] = dark ? 1 : 0;
  grid.function[row][col] = 1;
}

void DrawFinderPattern(QrSymbol& grid, int centreRow, int centreCol) {
  for (int dr = -4; dr <= 4; ++dr)
    for (int dc = -4; dc <= 4; ++dc) {
      const int row = centreRow + dr, col = centreCol + dc;
      if (row < 0 || row >= grid.size || col < 0 || col >= grid.size) continue;
      const int distance = std::max(std::abs(dr), std::abs(dc));
      SetFunction(grid, row, col, distance != 2 && distance != 4);  // ring 4 is the separator
    }
}

void DrawAlignmentPatterns(QrSymbol& grid) {
  const QrAlignmentRow& row = s_qr_alignment[grid.version];
  const int last = row.count - 1;
  for (int i = 0; i < row.count; ++i)
    for (int j = 0; j < row.count; ++j) {
      // The three corners that the finder patterns occupy get no alignment pattern.
      if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
      for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc)
          SetFunction(grid, row.positions[i] + dr, row.positions[j] + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
    }
}

void DrawFunctionPatterns(QrSymbol& grid, unsigned levelBits) {
  for (int i = 0; i < grid.size; ++i) {
    SetFunction(grid, 6, i, i % 2 == 0);
    SetFunction(grid, i, 6, i % 2 == 0);
  }
  DrawFinderPattern(grid, 3, 3);
  DrawFinderPattern(grid, 3, grid.size - 4);
  DrawFinderPattern(grid, grid.size - 4, 3);
  DrawAlignmentPatterns(grid);
  // The format information (and the dark module), written for mask 0 to reserve its modules; masking
  // writes it again for the mask it applies.
  qr_masking::WriteFormatInformation(grid.modules, grid.function, grid.size, levelBits, 0);
  if (grid.version >= 7) {
    const auto version = static_cast<unsigned>(grid.version);
    const unsigned bits = (version << 12) | qr_masking::BchRemainder(version, 12, kVersionGenerator);
    for (int i = 0; i < 18; ++i) {
      const bool dark = (bits >> i) & 1u;
      SetFunction(grid, i / 3, grid.size - 11 + i % 3, dark);
      SetFunction(grid, grid.size - 11 + i % 3, i / 3, dark);
    }
  }
}

// Codeword bits into the non-function modules, two-column zigzag from the bottom right (7.7.3).
void PlaceCodewords(QrSymbol& grid, std::span<const std::uint8_t> codewords) {
  const int totalBits = 8 * static_cast<int>(codewords.size());
  int bit = 0;
  bool upward = true;
  for (int right = grid.size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;  // column 6 is the vertical timing pattern
    for (int step = 0; step < grid.size; ++step) {
      const int row = upward ? grid.size - 1 - step : step;
      for (int col = right; col >= right - 1; --col) {
        if (grid.function[row][col]) continue;
        const bool dark = bit < totalBits && ((codewords[bit / 8] >> (7 - bit % 8)) & 1u);
        grid.modules[row][col] = dark ? 1 : 0;  // remainder bits stay light
        ++bit;
      }
    }
    upward = !upward;
  }
}

}  // namespace

int DataCodewords(int version, QrLevel level) {
  const QrLevelBlocks& blocks = s_qr_versions[version].levels[static_cast<int>(level)];
  return blocks.first.blocks * blocks.first.dataCodewords + blocks.second.blocks * blocks.second.dataCodewords;
}

bool PlanSymbol(std::string_view content, QrLevel level, QrPlan& plan) {
  return PlanSymbol(content, QrOptions{.level = level}, plan);
}

bool PlanSymbol(std::string_view content, const QrOptions& options, QrPlan& plan) {
  if (content.size() > static_cast<std::size_t>(kMaxContentChars)) return false;
  plan.utf8Eci = options.utf8Eci && NeedsUtf8Eci(content);
  plan.singleByteSegment = options.singleByteSegment;
  if (options.singleByteSegment) std::fill_n(plan.modes.begin(), content.size(), QrMode::Byte);
  // The count widths grow at versions 10 and 27, so each class is segmented on its own; the first
  // class whose largest version holds the bits gives the smallest version.
  for (int versionClass = 0; versionClass < 3; ++versionClass) {
    const int segments = options.singleByteSegment
                             ? 4 + kCountBits[versionClass][2] + 8 * static_cast<int>(content.size())
                             : SegmentBits(content, versionClass, plan.modes);
    const int bits = segments + (plan.utf8Eci ? kEciBits : 0);
    const int lastVersion = std::min(kClassLastVersion[versionClass], options.maxVersion);
    for (int version = kClassFirstVersion[versionClass]; version <= lastVersion; ++version)
      if (8 * DataCodewords(version, options.level) >= bits) {
        plan.version = version;
        plan.bitLength = bits;
        return true;
      }
  }
  return false;
}

void BuildUnmasked(std::string_view content, QrLevel level, const QrPlan& plan, QrSymbol& grid) {
  std::array<std::uint8_t, kMaxDataCodewords> data;
  const auto dataSpan = std::span(data).first(DataCodewords(plan.version, level));
  BuildDataCodewords(content, plan, dataSpan);
  std::array<std::uint8_t, kMaxTotalCodewords> codewords;
  const int codewordCount =
      BuildFinalCodewords(s_qr_versions[plan.version].levels[static_cast<int>(level)], dataSpan, codewords);

  grid.version = plan.version;
  grid.size = SymbolSize(plan.version);
  for (int i = 0; i < grid.size; ++i) {
    std::fill_n(grid.modules[i].begin(), grid.size, std::uint8_t{0});
    std::fill_n(grid.function[i].begin(), grid.size, std::uint8_t{0});
  }
  DrawFunctionPatterns(grid, kLevelBits[static_cast<int>(level)]);
  PlaceCodewords(grid, std::span(codewords).first(codewordCount));
}

std::vector<std::string> BuildSymbol(std::string_view content, QrLevel level, const QrPlan& plan, int mask,
                                     int* maskUsed) {
  thread_local QrSymbol grid;  // 62 KB: kept off the stack, reused by every call of the thread
  BuildUnmasked(content, level, plan, grid);
  return qr_masking::FinishSymbol(grid, kLevelBits[static_cast<int>(level)], mask, maskUsed);
}

}  // namespace qr_full

std::vector<std::string> BuildQrCode(std::string_view content, QrLevel level) {
  return BuildQrCode(content, QrOptions{.level = level});
}

std::vector<std::string> BuildQrCode(std::string_view content, const QrOptions& options) {
  thread_local qr_full::QrPlan plan;  // 7 KB of per-byte modes, reused
  if (!qr_full::PlanSymbol(content, options, plan)) return {};
  return qr_full::BuildSymbol(content, options.level, plan, -1);
}

}  // namespace corvane
