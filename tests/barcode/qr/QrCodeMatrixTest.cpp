#include "barcode/qr/QrCodeMatrix.h"

#include "barcode/qr/QrMasking.h"

#include "barcode/RenderForDecoder.h"
#include "barcode/qr/QrFormatReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace qr_internal;
using qr_full::QrSymbol;

// The version the `QR` type gives a content of `byteCount` bytes, 0 when none holds it.
int version_for(std::size_t byteCount) {
  static qr_full::QrPlan plan;
  return qr_full::PlanSymbol(std::string(byteCount, 'x'), kQrTypeOptions, plan) ? plan.version : 0;
}

// The `QR` type's symbol of `content` before masking (format information written for mask 0).
void unmasked(std::string_view content, QrSymbol& symbol) {
  static qr_full::QrPlan plan;
  ASSERT_TRUE(qr_full::PlanSymbol(content, kQrTypeOptions, plan));
  symbol = {};
  qr_full::BuildUnmasked(content, QrLevel::L, plan, symbol);
}

// The mask number written in the first copy of the format information of a finished symbol (always level L).
int mask_of(const std::vector<std::string>& rows) {
  const auto [level, mask] = ReadQrFormat(rows);
  EXPECT_EQ(level, QrLevel::L) << "level L expected";
  return mask;
}

// Content of `length` bytes running through every byte value, NUL and 128..255 included.
std::string all_bytes(std::size_t length, unsigned seed) {
  std::string content(length, '\0');
  for (std::size_t i = 0; i < length; ++i) content[i] = static_cast<char>((i * 73 + seed) & 0xFF);
  return content;
}

TEST(QrCodeMatrix, BlockTableCells) {
  EXPECT_EQ(s_qr_l[1].second.blocks, 0);
  EXPECT_EQ(s_qr_l[1].first.totalCodewords, 26);
  EXPECT_EQ(s_qr_l[1].first.dataCodewords, 19);
  EXPECT_EQ(s_qr_l[6].first.blocks, 2);
  EXPECT_EQ(s_qr_l[9].first.totalCodewords, 146);
  EXPECT_EQ(s_qr_l[10].second.blocks, 2);
  EXPECT_EQ(s_qr_l[10].second.totalCodewords, 87);
  EXPECT_EQ(s_qr_l[10].second.dataCodewords, 69);
  const int dataCodewords[] = {0, 19, 34, 55, 80, 108, 136, 156, 194, 232, 274};
  for (int version = 1; version <= kMaxVersion; ++version)
    EXPECT_EQ(qr_full::DataCodewords(version, QrLevel::L), dataCodewords[version]) << "version " << version;
}

TEST(QrCodeMatrix, VersionGrowsAtCapacityEdges) {
  const struct {
    std::size_t bytes;
    int version;
  } cases[] = {{0, 1},   {17, 1},  {18, 2},   {32, 2},   {33, 3},  {106, 5},
               {107, 6}, {230, 9}, {231, 10}, {271, 10}, {272, 0}, {100000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(version_for(c.bytes), c.version);
    const auto rows = ORVEXQRMATRIX(std::string(c.bytes, 'x'));
    EXPECT_EQ(rows.size(), c.version == 0 ? 0u : static_cast<std::size_t>(17 + 4 * c.version));
  }
}

TEST(QrCodeMatrix, HelloWorldGolden) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::vector<std::string> expected = {
        "111111101011101111111", "100000100011001000001", "101110101101001011101", "101110101100101011101",
        "101110101001001011101", "100000100111101000001", "111111101010101111111", "000000000001100000000",
        "111100101111110011101", "010111010011111101100", "111100101001010100011", "111111010001000101010",
        "111000110100110000101", "000000001101001100101", "111111100011111110000", "100000100000010101111",
        "101110100010101001000", "101110101010001001110", "101110101110100100100", "100000101101011110001",
        "111111101001010100000",
    };
  // clang-format on
  const auto rows = ORVEXQRMATRIX("HELLO WORLD");
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(mask_of(rows), 3);
}

TEST(QrCodeMatrix, PenaltyTieGoesToLowerMask) {
  static QrSymbol symbol, trial;
  unmasked(",", symbol);
  std::vector<int> penalties;
  for (int mask = 0; mask < 8; ++mask) {
    trial = symbol;
    orvex_qr_mask(trial.modules, trial.function, trial.size, mask);
    orvex_qr_format(trial.modules, trial.function, trial.size, mask);
    penalties.push_back(qr_masking::PenaltyOfGrid(trial.modules, trial.size));
  }
  EXPECT_EQ(penalties[0], 347);
  EXPECT_EQ(penalties[7], 347);
  EXPECT_EQ(*std::min_element(penalties.begin(), penalties.end()), 347);
  EXPECT_EQ(mask_of(ORVEXQRMATRIX(",")), 0);
}

TEST(QrCodeMatrix, MaskTwiceRestoresAndSparesFunctionModules) {
  static QrSymbol symbol, trial;
  unmasked(all_bytes(150, 5), symbol);  // version 7: version information
  ASSERT_EQ(symbol.version, 7);
  for (int mask = 0; mask < 8; ++mask) {
    trial = symbol;
    orvex_qr_mask(trial.modules, trial.function, trial.size, mask);
    for (int i = 0; i < trial.size; ++i)
      for (int j = 0; j < trial.size; ++j) {
        if (trial.function[i][j]) {
          ASSERT_EQ(trial.modules[i][j], symbol.modules[i][j]);
        }
      }
    orvex_qr_mask(trial.modules, trial.function, trial.size, mask);
    EXPECT_EQ(trial.modules, symbol.modules) << "mask " << mask;
  }
}

TEST(QrCodeMatrix, VersionInformationBothCopies) {
  // The standard's version information words for versions 7 to 10.
  const unsigned expected[] = {0x07C94, 0x085BC, 0x09A99, 0x0A4D3};
  const std::size_t shortest[] = {135, 155, 193, 231};
  for (int k = 0; k < 4; ++k) {
    const auto rows = ORVEXQRMATRIX(std::string(shortest[k], 'v'));
    const int size = 17 + 4 * (7 + k);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(size));
    unsigned topRight = 0, bottomLeft = 0;
    for (int i = 0; i < 18; ++i) {
      topRight |= static_cast<unsigned>(rows[i / 3][size - 11 + i % 3] == '1') << i;
      bottomLeft |= static_cast<unsigned>(rows[size - 11 + i % 3][i / 3] == '1') << i;
    }
    EXPECT_EQ(topRight, expected[k]) << "version " << 7 + k;
    EXPECT_EQ(bottomLeft, expected[k]) << "version " << 7 + k;
  }
}

TEST(QrCodeMatrix, EveryVersionDecodesToTheSameBytes) {
  // The shortest and the longest content of each version, bytes 0 and 128..255 included.
  const std::size_t longest[] = {0, 17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
  for (int version = 1; version <= kMaxVersion; ++version) {
    for (const std::size_t length : {longest[version - 1] + 1, longest[version]}) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", " << length << " bytes");
      const std::string content = all_bytes(length, static_cast<unsigned>(version));
      const auto rows = ORVEXQRMATRIX(content);
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(17 + 4 * version));
      const auto image = decoder_test::RenderMatrix(rows, 4, 4);
      EXPECT_EQ(decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::QRCode), content);
    }
  }
}

TEST(QrCodeMatrix, TextContentsDecode) {
  const std::vector<std::string> contents = {"HELLO WORLD", ",", "https://example.com/report?id=42",
                                             std::string("a\0b", 3)};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    const auto image = decoder_test::RenderMatrix(ORVEXQRMATRIX(content), 4, 3);
    EXPECT_EQ(decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::QRCode), content);
  }
}

}  // namespace
}  // namespace corvane
