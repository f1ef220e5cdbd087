// QR Code module matrix, ISO/IEC 18004 Model 2: byte mode, level L, versions 1 to 10.
// The procedure follows the standard's encoding steps in order; each step is one function here.
#include "barcode/qr/QrCodeMatrix.h"

#include "barcode/qr/QrMasking.h"
#include "barcode/ReedSolomon.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace corvane {
namespace qr_internal {

// Error-correction table, level L:   groups  { blocks, total codewords, data codewords } per group
const std::array<QrVersionL, kMaxVersion + 1> s_qr_l = {{
    /* (unused) */ {0, {{{0, 0, 0}, {0, 0, 0}}}},
    /* 1 */ {1, {{{1, 26, 19}, {0, 0, 0}}}},
    /* 2 */ {1, {{{1, 44, 34}, {0, 0, 0}}}},
    /* 3 */ {1, {{{1, 70, 55}, {0, 0, 0}}}},
    /* 4 */ {1, {{{1, 100, 80}, {0, 0, 0}}}},
    /* 5 */ {1, {{{1, 134, 108}, {0, 0, 0}}}},
    /* 6 */ {1, {{{2, 86, 68}, {0, 0, 0}}}},
    /* 7 */ {1, {{{2, 98, 78}, {0, 0, 0}}}},
    /* 8 */ {1, {{{2, 121, 97}, {0, 0, 0}}}},
    /* 9 */ {1, {{{2, 146, 116}, {0, 0, 0}}}},
    /* 10 */ {2, {{{2, 86, 68}, {2, 87, 69}}}},
}};

namespace {

constexpr int kMaxDataCodewords = 274;   // version 10
constexpr int kMaxTotalCodewords = 346;  // version 10
constexpr int kMaxBlocks = 4;            // version 10
constexpr int kMaxBlockEcc = 30;         // version 9

constexpr unsigned kModeByte = 0b0100;
constexpr unsigned kLevelLBits = 0b01;
constexpr unsigned kVersionGenerator = 0x1F25;

int symbol_size(int version) { return 17 + 4 * version; }

int count_field_bits(int version) { return version <= 9 ? 8 : 16; }

int ecc_per_block(int version) {
    const QrBlockGroup& group = s_qr_l[version].groups[0];
    return group.totalCodewords - group.dataCodewords;  // equal in both groups of every level-L row
}

// Appends bits most significant first into a zero-initialised codeword buffer.
class BitWriter {
public:
    explicit BitWriter(std::span<std::uint8_t> buffer) : buffer_(buffer) {}
    void put(unsigned value, int bitCount) {
        for (int i = bitCount - 1; i >= 0; --i, ++length_)
            if ((value >> i) & 1u) buffer_[length_ / 8] |= static_cast<std::uint8_t>(0x80u >> (length_ % 8));
    }
    [[nodiscard]] int length() const { return length_; }

private:
    std::span<std::uint8_t> buffer_;
    int length_ = 0;
};

// Step 2: the data codeword sequence (mode, count, content bytes, terminator, padding).
void build_data_codewords(std::string_view content, int version, std::span<std::uint8_t> data) {
    const int capacityBits = 8 * static_cast<int>(data.size());
    BitWriter writer(data);
    writer.put(kModeByte, 4);
    writer.put(static_cast<unsigned>(content.size()), count_field_bits(version));
    for (const char byte : content) writer.put(static_cast<unsigned char>(byte), 8);

    // Terminator: up to four zero bits, then zero bits to the next codeword boundary. The buffer is
    // zero already, so only the length moves.
    const int terminator = std::min(4, capacityBits - writer.length());
    writer.put(0, terminator);
    writer.put(0, (8 - writer.length() % 8) % 8);

    // Pad codewords 236 and 17 alternately up to the version's data capacity.
    for (int index = writer.length() / 8, pad = 0; index < static_cast<int>(data.size()); ++index, ++pad)
        data[index] = pad % 2 == 0 ? 236 : 17;
}

// Steps 3 and 4: split into blocks, add each block's error correction, interleave.
int build_final_codewords(int version, std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    const int eccCount = ecc_per_block(version);
    const ReedSolomonEncoder encoder(kQrField, eccCount, 0);

    std::array<int, kMaxBlocks> blockLength{};
    std::array<int, kMaxBlocks> blockStart{};
    std::array<std::array<std::uint8_t, kMaxBlockEcc>, kMaxBlocks> ecc{};
    int blockCount = 0;
    int offset = 0;
    int longestBlock = 0;
    const QrVersionL& row = s_qr_l[version];
    for (int g = 0; g < row.groupCount; ++g) {
        for (int b = 0; b < row.groups[g].blocks; ++b, ++blockCount) {
            blockStart[blockCount] = offset;
            blockLength[blockCount] = row.groups[g].dataCodewords;
            encoder.encode(data.subspan(offset, blockLength[blockCount]),
                           std::span(ecc[blockCount]).first(eccCount));
            offset += blockLength[blockCount];
            longestBlock = std::max(longestBlock, blockLength[blockCount]);
        }
    }

    // Interleave (not concatenate): the i-th data codeword of every block that has one, then the
    // error correction in the same way.
    int length = 0;
    for (int i = 0; i < longestBlock; ++i)
        for (int b = 0; b < blockCount; ++b)
            if (i < blockLength[b]) out[length++] = data[blockStart[b] + i];
    for (int i = 0; i < eccCount; ++i)
        for (int b = 0; b < blockCount; ++b) out[length++] = ecc[b][i];
    return length;
}

void set_function(QrSymbol& symbol, int row, int col, bool dark) {
    symbol.modules[row][col] = dark ? 1 : 0;
    symbol.function[row][col] = 1;
}

void draw_timing_patterns(QrSymbol& symbol) {
    for (int i = 0; i < symbol.size; ++i) {
        set_function(symbol, 6, i, i % 2 == 0);
        set_function(symbol, i, 6, i % 2 == 0);
    }
}

// Finder pattern with its light separator ring; the ring is cut off at the symbol edge.
void draw_finder_pattern(QrSymbol& symbol, int centreRow, int centreCol) {
    for (int dr = -4; dr <= 4; ++dr) {
        for (int dc = -4; dc <= 4; ++dc) {
            const int row = centreRow + dr;
            const int col = centreCol + dc;
            if (row < 0 || row >= symbol.size || col < 0 || col >= symbol.size) continue;
            const int distance = std::max(std::abs(dr), std::abs(dc));
            set_function(symbol, row, col, distance != 2 && distance != 4);
        }
    }
}

// Alignment pattern centre coordinates of a version (versions 2 to 10 have 2 or 3 of them).
int alignment_positions(int version, std::array<int, 3>& positions) {
    if (version == 1) return 0;
    const int size = symbol_size(version);
    if (version < 7) {
        positions = {6, size - 7, 0};
        return 2;
    }
    const int m = version / 7 + 2;
    const int step = 2 * ((4 * version + 2 * m + 1) / (2 * m - 2));
    positions = {6, size - 7 - step, size - 7};
    return 3;
}

void draw_alignment_patterns(QrSymbol& symbol) {
    std::array<int, 3> positions{};
    const int count = alignment_positions(symbol.version, positions);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // The three corners that the finder patterns occupy get no alignment pattern.
            const bool firstRow = i == 0, lastRow = i == count - 1;
            const bool firstCol = j == 0, lastCol = j == count - 1;
            if ((firstRow && firstCol) || (firstRow && lastCol) || (lastRow && firstCol)) continue;
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc)
                    set_function(symbol, positions[i] + dr, positions[j] + dc,
                                 std::max(std::abs(dr), std::abs(dc)) != 1);
        }
    }
}

// Version information (versions 7 and up): 6 version bits and a 12-bit BCH remainder, two copies.
void draw_version_information(QrSymbol& symbol) {
    if (symbol.version < 7) return;
    const unsigned version = static_cast<unsigned>(symbol.version);
    const unsigned bits = (version << 12) | qr_masking::bch_remainder(version, 12, kVersionGenerator);
    for (int i = 0; i < 18; ++i) {
        const bool dark = (bits >> i) & 1u;
        const int a = i / 3;
        const int b = symbol.size - 11 + i % 3;
        set_function(symbol, a, b, dark);
        set_function(symbol, b, a, dark);
    }
}

// Step 6: codeword bits into the non-function modules, in two-column zigzag from the bottom right.
void place_codewords(QrSymbol& symbol, std::span<const std::uint8_t> codewords) {
    const int totalBits = 8 * static_cast<int>(codewords.size());
    int bit = 0;
    bool upward = true;
    for (int right = symbol.size - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;  // column 6 is the vertical timing pattern
        for (int step = 0; step < symbol.size; ++step) {
            const int row = upward ? symbol.size - 1 - step : step;
            for (int col = right; col >= right - 1; --col) {
                if (symbol.function[row][col]) continue;
                // Remainder bits, past the last codeword, stay light.
                const bool dark = bit < totalBits && ((codewords[bit / 8] >> (7 - bit % 8)) & 1u);
                symbol.modules[row][col] = dark ? 1 : 0;
                ++bit;
            }
        }
        upward = !upward;
    }
}

}  // namespace

int orvex_qr_data_codewords(int version) {
    const QrVersionL& row = s_qr_l[version];
    int total = 0;
    for (int g = 0; g < row.groupCount; ++g) total += row.groups[g].blocks * row.groups[g].dataCodewords;
    return total;
}

// Step 1: smallest version whose data capacity holds mode, count and content bits.
int orvex_qr_version_for(std::size_t byteCount) {
    if (byteCount > static_cast<std::size_t>(kMaxContentBytes)) return 0;
    const int needed = 4 + 8 * static_cast<int>(byteCount);
    for (int version = kMinVersion; version <= kMaxVersion; ++version)
        if (8 * orvex_qr_data_codewords(version) >= needed + count_field_bits(version)) return version;
    return 0;
}

void orvex_qr_mask(QrGrid& modules, const QrGrid& function, int size, int mask) {
    qr_masking::mask_modules(modules, function, size, mask);
}

void orvex_qr_format(QrGrid& modules, QrGrid& function, int size, int mask) {
    const unsigned bits = qr_masking::format_bits(kLevelLBits, mask);
    qr_masking::for_each_format_module(size, [&](int row, int col, int bit) {
        modules[row][col] = static_cast<std::uint8_t>((bits >> bit) & 1u);
        function[row][col] = 1;
    });
    // The dark module.
    modules[size - 8][8] = 1;
    function[size - 8][8] = 1;
}

int orvex_qr_penalty(const QrGrid& modules, int size) { return qr_masking::penalty_of_grid(modules, size); }

bool orvex_qr_unmasked(std::string_view content, QrSymbol& symbol) {
    const int version = orvex_qr_version_for(content.size());
    if (version == 0) return false;
    symbol.version = version;
    symbol.size = symbol_size(version);
    symbol.modules = {};
    symbol.function = {};

    // Data codewords, then error correction and interleaving.
    std::array<std::uint8_t, kMaxDataCodewords> data{};
    const auto dataSpan = std::span(data).first(orvex_qr_data_codewords(version));
    build_data_codewords(content, version, dataSpan);
    std::array<std::uint8_t, kMaxTotalCodewords> codewords{};
    const int codewordCount = build_final_codewords(version, dataSpan, codewords);

    // Function patterns, in this order, each overwriting what it covers.
    draw_timing_patterns(symbol);
    draw_finder_pattern(symbol, 3, 3);
    draw_finder_pattern(symbol, 3, symbol.size - 4);
    draw_finder_pattern(symbol, symbol.size - 4, 3);
    draw_alignment_patterns(symbol);
    orvex_qr_format(symbol.modules, symbol.function, symbol.size, 0);  // reserves the format area
    draw_version_information(symbol);

    place_codewords(symbol, std::span(codewords).first(codewordCount));
    return true;
}

}  // namespace qr_internal

std::vector<std::string> ORVEXQRMATRIX(std::string_view content) {
    using namespace qr_internal;
    QrSymbol symbol;
    if (!orvex_qr_unmasked(content, symbol)) return {};
    // Every mask is scored and the first with the lowest penalty kept (ties go to the lower mask).
    return qr_masking::finish_symbol(symbol, kLevelLBits);
}

}  // namespace corvane
