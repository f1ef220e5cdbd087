// Data Matrix ECC 200 module matrix, ISO/IEC 16022: ASCII encodation, square symbols 10 to 44.
// Placement follows the standard's reference placement algorithm (Annex F).
#include "barcode/datamatrix/DataMatrixMatrix.h"

#include "barcode/ReedSolomon.h"

#include <algorithm>
#include <span>

namespace corvane {
namespace dm_internal {

// Square ECC 200 symbols: { symbol size, data codewords, error-correction codewords, data region size }
const std::array<DmSymbol, 13> s_symbols = {{
    {10, 3, 5, 8},
    {12, 5, 7, 10},
    {14, 8, 10, 12},
    {16, 12, 12, 14},
    {18, 18, 14, 16},
    {20, 22, 18, 18},
    {22, 30, 20, 20},
    {24, 36, 24, 22},
    {26, 44, 28, 24},
    {32, 62, 36, 14},
    {36, 86, 42, 16},
    {40, 114, 48, 18},
    {44, 144, 56, 20},
}};

namespace {

constexpr std::uint8_t kUpperShift = 235;
constexpr std::uint8_t kPad = 129;
constexpr std::int8_t kUnset = -1;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 253-state randomising of pad codewords after the first; `position` counts codewords from 1.
std::uint8_t randomised_pad(int position) {
    int value = kPad + (149 * position) % 253 + 1;
    if (value > 254) value -= 254;
    return static_cast<std::uint8_t>(value);
}

// The mapping matrix of one symbol: the data region modules without finder and clock patterns.
class MappingMatrix {
public:
    MappingMatrix(int size, std::span<const std::uint8_t> codewords) : n_(size), codewords_(codewords) {
        for (auto& row : cells_) row.fill(kUnset);
    }
    [[nodiscard]] bool unset(int row, int col) const { return cells_[row][col] == kUnset; }
    [[nodiscard]] std::int8_t at(int row, int col) const { return cells_[row][col]; }
    void set(int row, int col, bool dark) {
        // The wrap-around rules keep every placement inside the symbol; the check keeps that a local fact.
        if (row < 0 || col < 0 || row >= n_ || col >= n_) return;
        cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = dark ? 1 : 0;
    }

    // Places one bit of codeword `index` at (row, col) after the wrap-around rules; `module` 1 is
    // the most significant bit, module 8 the least.
    void module(int row, int col, int index, int module) {
        if (row < 0) {
            row += n_;
            col += 4 - ((n_ + 4) % 8);
        }
        if (col < 0) {
            col += n_;
            row += 4 - ((n_ + 4) % 8);
        }
        set(row, col, (codewords_[index] >> (8 - module)) & 1u);
    }

    // The utah shape: the usual 8 modules of a codeword, anchored at its bottom-right module.
    void orvex_dm_utah(int row, int col, int index) {
        module(row - 2, col - 2, index, 1);
        module(row - 2, col - 1, index, 2);
        module(row - 1, col - 2, index, 3);
        module(row - 1, col - 1, index, 4);
        module(row - 1, col, index, 5);
        module(row, col - 2, index, 6);
        module(row, col - 1, index, 7);
        module(row, col, index, 8);
    }

    // The four corner shapes, each listing its modules 1 to 8.
    void corner(int which, int index) {
        const int n = n_;
        const std::array<std::array<std::array<int, 2>, 8>, 4> shapes = {{
            {{{n - 1, 0}, {n - 1, 1}, {n - 1, 2}, {0, n - 2}, {0, n - 1}, {1, n - 1}, {2, n - 1}, {3, n - 1}}},
            {{{n - 3, 0}, {n - 2, 0}, {n - 1, 0}, {0, n - 4}, {0, n - 3}, {0, n - 2}, {0, n - 1}, {1, n - 1}}},
            {{{n - 3, 0}, {n - 2, 0}, {n - 1, 0}, {0, n - 2}, {0, n - 1}, {1, n - 1}, {2, n - 1}, {3, n - 1}}},
            {{{n - 1, 0}, {n - 1, n - 1}, {0, n - 3}, {0, n - 2}, {0, n - 1}, {1, n - 3}, {1, n - 2}, {1, n - 1}}},
        }};
        for (int m = 0; m < 8; ++m) module(shapes[which - 1][m][0], shapes[which - 1][m][1], index, m + 1);
    }

    void place_all() {
        const int nrow = n_, ncol = n_;
        int index = 0, row = 4, col = 0;
        do {
            // Corner cases first, where the diagonal sweep would leave the matrix.
            if (row == nrow && col == 0) corner(1, index++);
            if (row == nrow - 2 && col == 0 && ncol % 4 != 0) corner(2, index++);
            if (row == nrow - 2 && col == 0 && ncol % 8 == 4) corner(3, index++);
            if (row == nrow + 4 && col == 2 && ncol % 8 == 0) corner(4, index++);
            // Sweep up and to the right.
            do {
                if (row < nrow && col >= 0 && unset(row, col)) orvex_dm_utah(row, col, index++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol);
            row += 1;
            col += 3;
            // Sweep down and to the left.
            do {
                if (row >= 0 && col < ncol && unset(row, col)) orvex_dm_utah(row, col, index++);
                row += 2;
                col -= 2;
            } while (row < nrow && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow || col < ncol);

        // Sizes whose mapping matrix is not filled exactly get the fixed bottom-right pattern.
        if (unset(nrow - 1, ncol - 1)) {
            set(nrow - 1, ncol - 1, true);
            set(nrow - 2, ncol - 2, true);
            set(nrow - 1, ncol - 2, false);
            set(nrow - 2, ncol - 1, false);
        }
    }

private:
    int n_;
    std::span<const std::uint8_t> codewords_;
    std::array<std::array<std::int8_t, kMaxMappingSize>, kMaxMappingSize> cells_{};
};

// Whether the module at (row, col) of one region's (R+2) x (R+2) frame is dark; the frame's
// left column and bottom row are the solid finder, the top row and right column the clock track.
bool frame_module(int row, int col, int regionSize) {
    const int last = regionSize + 1;
    if (col == 0 || row == last) return true;
    if (row == 0) return col % 2 == 0;
    return row % 2 == 1;  // col == last
}

}  // namespace

int orvex_dm_encode_ascii(std::string_view content, std::array<std::uint8_t, kMaxDataCodewords>& out) {
    int count = 0;
    auto emit = [&](int codeword) {
        if (count == kMaxDataCodewords) return false;
        out[count++] = static_cast<std::uint8_t>(codeword);
        return true;
    };
    for (std::size_t i = 0; i < content.size(); ++i) {
        const auto byte = static_cast<unsigned char>(content[i]);
        bool ok;
        if (is_digit(content[i]) && i + 1 < content.size() && is_digit(content[i + 1])) {
            ok = emit(130 + (byte - '0') * 10 + (content[i + 1] - '0'));
            ++i;
        } else if (byte < 128) {
            ok = emit(byte + 1);
        } else {
            ok = emit(kUpperShift) && emit(byte - 127);
        }
        if (!ok) return -1;
    }
    return count;
}

bool orvex_dm_codewords(std::string_view content, DmCodewords& result) {
    std::array<std::uint8_t, kMaxDataCodewords> data{};
    const int used = orvex_dm_encode_ascii(content, data);
    if (used < 0) return false;

    // The smallest symbol that holds the data.
    result.symbol = nullptr;
    for (const DmSymbol& symbol : s_symbols) {
        if (symbol.dataCodewords >= used) {
            result.symbol = &symbol;
            break;
        }
    }
    const DmSymbol& symbol = *result.symbol;  // used <= 144 always finds the 44 x 44 row

    // Padding: the first pad is plain, the rest randomised by position.
    for (int k = used; k < symbol.dataCodewords; ++k) data[k] = k == used ? kPad : randomised_pad(k + 1);

    std::copy_n(data.begin(), symbol.dataCodewords, result.codewords.begin());
    const ReedSolomonEncoder encoder(kDataMatrixField, symbol.eccCodewords, 1);
    encoder.encode(std::span(result.codewords).first(symbol.dataCodewords),
                   std::span(result.codewords).subspan(symbol.dataCodewords, symbol.eccCodewords));
    return true;
}

}  // namespace dm_internal

std::vector<std::string> ORVEXDATAMATRIX(std::string_view content) {
    using namespace dm_internal;
    DmCodewords codewords;
    if (!orvex_dm_codewords(content, codewords)) return {};
    const DmSymbol& symbol = *codewords.symbol;

    MappingMatrix mapping(symbol.mappingSize(), std::span(codewords.codewords).first(codewords.count()));
    mapping.place_all();

    // Assemble the symbol: each R x R block of the mapping matrix inside its own finder/clock frame.
    const int regionSize = symbol.regionSize;
    const int frame = regionSize + 2;
    std::vector<std::string> rows(symbol.size, std::string(symbol.size, '0'));
    for (int row = 0; row < symbol.size; ++row) {
        for (int col = 0; col < symbol.size; ++col) {
            const int r = row % frame, c = col % frame;
            const bool inData = r >= 1 && r <= regionSize && c >= 1 && c <= regionSize;
            const bool dark = inData ? mapping.at(row / frame * regionSize + r - 1, col / frame * regionSize + c - 1) == 1
                                     : frame_module(r, c, regionSize);
            if (dark) rows[row][col] = '1';
        }
    }
    return rows;
}

}  // namespace corvane
