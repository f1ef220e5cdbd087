#include "barcode/datamatrix/DataMatrixMatrix.h"

#include "barcode/datamatrix/DataMatrixEncodation.h"

#include "barcode/RenderForDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace dm_internal;
using dm_full::DmSize;

// The type's codewords, data then error correction, as placed in the symbol.
std::vector<int> codewords_of(std::string_view content) {
  static dm_full::DmEncoded encoded;
  if (!dm_full::Encode(content, dm_full::DmEncodation::Ascii, DmShape::Square, false, encoded)) return {};
  std::array<std::uint8_t, 144 + 56> codewords{};
  std::copy_n(encoded.codewords.begin(), encoded.length, codewords.begin());
  const int count = dm_full::AddErrorCorrection(*encoded.size, codewords);
  return std::vector<int>(codewords.begin(), codewords.begin() + count);
}

std::vector<int> ascii_of(std::string_view content) {
  std::array<std::uint8_t, dm_full::kMaxDataCodewords> out{};
  dm_full::codewords::Stream stream(out, dm_full::kMaxDataCodewords);
  dm_full::codewords::PutAscii(stream, content, false);
  return std::vector<int>(out.begin(), out.begin() + stream.Length());
}

TEST(DataMatrixMatrix, SymbolTableCells) {
  auto mappingSize = [](const DmSize& size) { return size.RegionsDown() * size.regionRows; };
  EXPECT_EQ(s_symbols.front().rows, 10);
  EXPECT_EQ(s_symbols.front().dataCodewords, 3);
  EXPECT_EQ(s_symbols.front().eccCodewords, 5);
  EXPECT_EQ(s_symbols[8].rows, 26);
  EXPECT_EQ(s_symbols[8].RegionsDown(), 1);
  EXPECT_EQ(mappingSize(s_symbols[8]), 24);
  EXPECT_EQ(s_symbols[9].rows, 32);
  EXPECT_EQ(s_symbols[9].regionRows, 14);
  EXPECT_EQ(s_symbols[9].RegionsDown(), 2);
  EXPECT_EQ(mappingSize(s_symbols[9]), 28);
  EXPECT_EQ(s_symbols.back().dataCodewords, 144);
  EXPECT_EQ(s_symbols.back().eccCodewords, 56);
  EXPECT_EQ(mappingSize(s_symbols.back()), 40);
  for (const DmSize& size : s_symbols) {
    EXPECT_TRUE(size.Square());
    EXPECT_EQ(size.blocks, 1);
  }
}

TEST(DataMatrixMatrix, AsciiEncodation) {
  const struct {
    std::string content;
    std::vector<int> codewords;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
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
  // clang-format on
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
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::vector<std::string> expected = {
        "101010101010", "100000001101", "110000110000", "100111000001", "111011011000", "110001101001",
        "101111100110", "111011001001", "111011010110", "110111100101", "101110010010", "111111111111",
    };
  // clang-format on
  EXPECT_EQ(ORVEXDATAMATRIX("07 22125"), expected);
}

TEST(DataMatrixMatrix, CapacityEdges) {
  const struct {
    std::string content;
    std::size_t rows;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {std::string(144, 'A'), 44}, {std::string(145, 'A'), 0},
        {std::string(288, '7'), 44}, {std::string(289, '7'), 0},
        {std::string(72, '\xE9'), 44}, {std::string(73, '\xE9'), 0},
        {std::string(3, 'A'), 10}, {std::string(4, 'A'), 12},
        {std::string(100000, 'A'), 0},
    };
  // clang-format on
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
      const DmSize* symbol = nullptr;
      for (const auto& row : s_symbols)
        if (row.rows == size) symbol = &row;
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
    if (symbol.RegionsDown() != 2) continue;
    const int size = symbol.rows;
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
  static const std::string kCycle = std::string(
      "12\0A\xC3"
      "7x\x80\xFF"
      "90|",
      12);
  std::string content;
  for (std::size_t i = 0;; ++i) {
    std::string next = content + kCycle[i % kCycle.size()];
    const int count = static_cast<int>(ascii_of(next).size());
    if (count > capacity) return content;
    content = std::move(next);
  }
}

TEST(DataMatrixMatrix, EverySizeDecodesToTheSameBytes) {
  for (const auto& symbol : s_symbols) {
    const std::vector<std::string> contents = {std::string(symbol.dataCodewords, 'M'),
                                               filling_content(symbol.dataCodewords)};
    for (const auto& content : contents) {
      SCOPED_TRACE(testing::Message() << symbol.rows << "x" << symbol.cols << ", " << content.size() << " bytes");
      const auto rows = ORVEXDATAMATRIX(content);
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(symbol.rows));
      const auto image = decoder_test::RenderMatrix(rows, 2, 4);
      EXPECT_EQ(decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::DataMatrix), content);
    }
  }
}

}  // namespace
}  // namespace corvane
