#include "barcode/datamatrix/DataMatrixMatrix.h"

#include "barcode/RenderForDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace dm_internal;

std::vector<int> codewords_of(std::string_view content) {
    DmCodewords result;
    if (!orvex_dm_codewords(content, result)) return {};
    return std::vector<int>(result.codewords.begin(), result.codewords.begin() + result.count());
}

std::vector<int> ascii_of(std::string_view content) {
    std::array<std::uint8_t, kMaxDataCodewords> out{};
    const int count = orvex_dm_encode_ascii(content, out);
    return count < 0 ? std::vector<int>{-1} : std::vector<int>(out.begin(), out.begin() + count);
}

TEST(DataMatrixMatrix, SymbolTableCells) {
    EXPECT_EQ(s_symbols.front().size, 10);
    EXPECT_EQ(s_symbols.front().dataCodewords, 3);
    EXPECT_EQ(s_symbols.front().eccCodewords, 5);
    EXPECT_EQ(s_symbols[8].size, 26);
    EXPECT_EQ(s_symbols[8].regionsPerSide(), 1);
    EXPECT_EQ(s_symbols[8].mappingSize(), 24);
    EXPECT_EQ(s_symbols[9].size, 32);
    EXPECT_EQ(s_symbols[9].regionSize, 14);
    EXPECT_EQ(s_symbols[9].regionsPerSide(), 2);
    EXPECT_EQ(s_symbols[9].mappingSize(), 28);
    EXPECT_EQ(s_symbols.back().dataCodewords, 144);
    EXPECT_EQ(s_symbols.back().eccCodewords, 56);
    EXPECT_EQ(s_symbols.back().mappingSize(), 40);
}

TEST(DataMatrixMatrix, AsciiEncodation) {
    const struct {
        std::string content;
        std::vector<int> codewords;
    } cases[] = {
        {"07 22125", {137, 33, 152, 142, 54}},   // pairs 07, 22, 12, a space, a single 5
        {"A", {66}},
        {"00", {130}},
        {"99", {229}},
        {"1A", {50, 66}},                        // a digit before a non-digit stays single
        {"123", {142, 52}},                      // an odd run ends with a single digit
        {std::string("\0\x7F", 2), {1, 128}},
        {"\x80\xFF", {235, 1, 235, 128}},        // Upper Shift, then b - 127
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(ascii_of(c.content), c.codewords);
    }
}

TEST(DataMatrixMatrix, PaddingAndErrorCorrectionGolden) {
    EXPECT_EQ(codewords_of("07 22125"), (std::vector<int>{137, 33, 152, 142, 54, 135, 31, 95, 244, 50, 99, 98}));
    EXPECT_EQ(codewords_of("A"), (std::vector<int>{66, 129, 70, 138, 234, 82, 82, 95}));
    const auto empty = codewords_of("");
    EXPECT_EQ(std::vector<int>(empty.begin(), empty.begin() + 3), (std::vector<int>{129, 175, 70}));
}

TEST(DataMatrixMatrix, Golden12x12) {
    const std::vector<std::string> expected = {
        "101010101010", "100000001101", "110000110000", "100111000001", "111011011000", "110001101001",
        "101111100110", "111011001001", "111011010110", "110111100101", "101110010010", "111111111111",
    };
    EXPECT_EQ(ORVEXDATAMATRIX("07 22125"), expected);
}

TEST(DataMatrixMatrix, CapacityEdges) {
    const struct {
        std::string content;
        std::size_t rows;
    } cases[] = {
        {std::string(144, 'A'), 44}, {std::string(145, 'A'), 0},
        {std::string(288, '7'), 44}, {std::string(289, '7'), 0},
        {std::string(72, '\xE9'), 44}, {std::string(73, '\xE9'), 0},
        {std::string(3, 'A'), 10}, {std::string(4, 'A'), 12},
        {std::string(100000, 'A'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.size() << " x " << static_cast<int>(c.content[0]));
        EXPECT_EQ(ORVEXDATAMATRIX(c.content).size(), c.rows);
    }
}

// The sizes whose mapping matrix is not filled exactly carry the fixed dark-light square at the
// bottom right of the data, whatever the content.
TEST(DataMatrixMatrix, FixedBottomRightPatternInSizes12To24) {
    for (const int size : {12, 16, 20, 24}) {
        for (const char letter : {'A', 'z'}) {
            const DmSymbol* symbol = nullptr;
            for (const auto& row : s_symbols)
                if (row.size == size) symbol = &row;
            const auto rows = ORVEXDATAMATRIX(std::string(symbol->dataCodewords, letter));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(size));
            const int last = size - 2;  // last data row and column, inside the finder and clock
            EXPECT_EQ(rows[last].substr(last - 1, 2), "01") << size;
            EXPECT_EQ(rows[last - 1].substr(last - 1, 2), "10") << size;
        }
    }
}

TEST(DataMatrixMatrix, FourRegionSymbolsFrameEachRegion) {
    for (const auto& symbol : s_symbols) {
        if (symbol.regionsPerSide() != 2) continue;
        const int size = symbol.size;
        const auto rows = ORVEXDATAMATRIX(std::string(symbol.dataCodewords, 'Q'));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(size));
        const int half = size / 2;
        std::string column16, column15;
        for (const auto& row : rows) {
            column15 += row[half - 1];
            column16 += row[half];
        }
        std::string alternating;
        for (int i = 0; i < size; ++i) alternating += i % 2 == 0 ? '1' : '0';
        EXPECT_EQ(rows[half - 1], std::string(size, '1')) << "bottom finder of the upper regions";
        EXPECT_EQ(rows[half], alternating) << "top clock of the lower regions";
        EXPECT_EQ(column16, std::string(size, '1')) << "left finder of the right regions";
        std::string clock;  // right clock of the left regions, light at the top of each region
        for (int i = 0; i < size; ++i) clock += (i % half) % 2 == 1 || i == half - 1 || i == size - 1 ? '1' : '0';
        EXPECT_EQ(column15, clock);
    }
}

// Bytes cycled greedily until the next one would overflow `capacity` codewords: digit pairs,
// single digits, NUL, plain ASCII and Upper Shift bytes all appear.
std::string filling_content(int capacity) {
    static const std::string kCycle = std::string("12\0A\xC3" "7x\x80\xFF" "90|", 12);
    std::string content;
    for (std::size_t i = 0;; ++i) {
        std::string next = content + kCycle[i % kCycle.size()];
        std::array<std::uint8_t, kMaxDataCodewords> scratch{};
        const int count = orvex_dm_encode_ascii(next, scratch);
        if (count < 0 || count > capacity) return content;
        content = std::move(next);
    }
}

TEST(DataMatrixMatrix, EverySizeDecodesToTheSameBytes) {
    for (const auto& symbol : s_symbols) {
        const std::vector<std::string> contents = {std::string(symbol.dataCodewords, 'M'),
                                                   filling_content(symbol.dataCodewords)};
        for (const auto& content : contents) {
            SCOPED_TRACE(testing::Message() << symbol.size << "x" << symbol.size << ", " << content.size() << " bytes");
            const auto rows = ORVEXDATAMATRIX(content);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(symbol.size));
            const auto image = decoder_test::RenderMatrix(rows, 2, 4);
            EXPECT_EQ(decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::DataMatrix), content);
        }
    }
}

}  // namespace
}  // namespace corvane
