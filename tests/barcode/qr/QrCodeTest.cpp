#include "barcode/qr/QrCode.h"
#include "barcode/qr/QrCodeMatrix.h"

#include "barcode/RenderForDecoder.h"
#include "barcode/qr/QrFormatReading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if __has_include(<qrencode.h>)
#include <qrencode.h>
#define CORVANE_HAVE_QRENCODE 1
// Exported by the library but left out of its header: encodes with a given data mask.
extern "C" QRcode* QRcode_encodeMask(QRinput* input, int mask);
#endif

namespace corvane {
namespace {

using namespace qr_full;

constexpr QrLevel kLevels[] = {QrLevel::L, QrLevel::M, QrLevel::Q, QrLevel::H};
constexpr const char* kLevelNames = "LMQH";

int version_of(const std::vector<std::string>& rows) { return (static_cast<int>(rows.size()) - 17) / 4; }

std::optional<std::string> decode(const std::vector<std::string>& rows) {
  return decoder_test::DecodeBytes(decoder_test::RenderMatrix(rows, 4, rows.size() > 100 ? 4 : 2),
                                   ZXing::BarcodeFormat::QRCode);
}

// A content of `length` bytes cycling through `alphabet`.
std::string cycle(std::string_view alphabet, std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = alphabet[i % alphabet.size()];
  return text;
}

std::string modes_of(std::string_view content, QrLevel level, int* version = nullptr, bool* eci = nullptr) {
  QrPlan plan;
  if (!PlanSymbol(content, level, plan)) return "<does not fit>";
  if (version) *version = plan.version;
  if (eci) *eci = plan.utf8Eci;
  std::string modes;
  for (std::size_t i = 0; i < content.size(); ++i) modes += "NAB"[static_cast<int>(plan.modes[i])];
  return modes;
}

TEST(QrCode, TableCells) {
  // Error-correction characteristics: a few cells as printed in the standard.
  EXPECT_EQ(s_qr_versions[1].totalCodewords, 26);
  EXPECT_EQ(s_qr_versions[1].levels[3].first.dataCodewords, 9);
  const QrLevelBlocks& v5q = s_qr_versions[5].levels[2];
  EXPECT_EQ(v5q.first.blocks, 2);
  EXPECT_EQ(v5q.first.totalCodewords, 33);
  EXPECT_EQ(v5q.first.dataCodewords, 15);
  EXPECT_EQ(v5q.second.blocks, 2);
  EXPECT_EQ(v5q.second.dataCodewords, 16);
  EXPECT_EQ(s_qr_versions[21].levels[1].second.blocks, 0);
  EXPECT_EQ(s_qr_versions[40].totalCodewords, 3706);
  const QrLevelBlocks& v40h = s_qr_versions[40].levels[3];
  EXPECT_EQ(v40h.first.blocks, 20);
  EXPECT_EQ(v40h.first.totalCodewords, 45);
  EXPECT_EQ(v40h.second.blocks, 61);
  EXPECT_EQ(v40h.second.totalCodewords, 46);
  EXPECT_EQ(DataCodewords(40, QrLevel::L), 2956);
  EXPECT_EQ(DataCodewords(40, QrLevel::H), 1276);
  // Every row: the blocks of each level add up to the version's codeword count.
  for (int version = 1; version <= kMaxVersion; ++version)
    for (const QrLevelBlocks& blocks : s_qr_versions[version].levels)
      EXPECT_EQ(blocks.first.blocks * blocks.first.totalCodewords + blocks.second.blocks * blocks.second.totalCodewords,
                s_qr_versions[version].totalCodewords)
          << "version " << version;
  // Alignment pattern centres; version 32 is the one whose spacing breaks the usual rule.
  EXPECT_EQ(s_qr_alignment[1].count, 0);
  EXPECT_EQ(std::vector<int>(s_qr_alignment[7].positions, s_qr_alignment[7].positions + 3),
            (std::vector<int>{6, 22, 38}));
  EXPECT_EQ(std::vector<int>(s_qr_alignment[32].positions, s_qr_alignment[32].positions + 6),
            (std::vector<int>{6, 34, 60, 86, 112, 138}));
  EXPECT_EQ(s_qr_alignment[40].positions[6], 170);
}

TEST(QrCode, SegmentationIsOptimal) {
  const struct {
    std::string content;
    std::string modes;
    int bits;  // data bits before the terminator, at versions 1 to 9
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {"01234567", "NNNNNNNN", 4 + 10 + 27},
        {"HELLO WORLD", "AAAAAAAAAAA", 4 + 9 + 61},
        {"hello", "BBBBB", 4 + 8 + 40},
        // A short digit run inside bytes is not worth a segment of its own; a long one is.
        {"a12b", "BBBB", 4 + 8 + 32},
        {"ab0123456789cd", "BBNNNNNNNNNNBB", (12 + 16) + (14 + 34) + (12 + 16)},
        // Upper-case letters and digits: one alphanumeric segment beats alternating modes.
        {"A1B2C3", "AAAAAA", 4 + 9 + 33},
        // Digits then letters: numeric, then alphanumeric.
        {"123456789012ABCDEFGH", "NNNNNNNNNNNNAAAAAAAA", 14 + 40 + 13 + 44},
    };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    QrPlan plan;
    ASSERT_TRUE(PlanSymbol(c.content, QrLevel::L, plan));
    EXPECT_EQ(modes_of(c.content, QrLevel::L), c.modes);
    EXPECT_EQ(plan.bitLength, c.bits);
    EXPECT_FALSE(plan.utf8Eci);
  }
}

TEST(QrCode, Utf8EciOnlyForWellFormedUtf8) {
  const struct {
    std::string content;
    bool eci;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {"plain ascii", false},
        {"Gr\xc3\xbc\xc3\x9f" "e", true},
        {"\xe2\x82\xac 12", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xfc", false},             // a lone Latin-1 byte
        {"\xc0\x80", false},         // overlong
        {"\xed\xa0\x80", false},     // surrogate
        {"\xe2\x82", false},         // cut short
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
    };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    bool eci = !c.eci;
    modes_of(c.content, QrLevel::M, nullptr, &eci);
    EXPECT_EQ(eci, c.eci);
    const std::optional<std::string> decoded = decode(BuildQrCode(c.content, QrLevel::M));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.content);
  }
}

TEST(QrCode, CapacityEdgesAtVersion40) {
  const struct {
    std::string content;
    QrLevel level;
    bool fits;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {std::string(7089, '7'), QrLevel::L, true},  {std::string(7090, '7'), QrLevel::L, false},
        {cycle("ABC", 4296), QrLevel::L, true},      {cycle("ABC", 4297), QrLevel::L, false},
        {cycle("abc", 2953), QrLevel::L, true},      {cycle("abc", 2954), QrLevel::L, false},
        {cycle("abc", 1273), QrLevel::H, true},      {cycle("abc", 1274), QrLevel::H, false},
        {std::string(3057, '0'), QrLevel::H, true},  {std::string(3058, '0'), QrLevel::H, false},
        {cycle("A:", 1852), QrLevel::H, true},       {cycle("A:", 1853), QrLevel::H, false},
        {std::string(100000, '1'), QrLevel::L, false},
    };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.content.size() << " bytes, level " << kLevelNames[static_cast<int>(c.level)]);
    const std::vector<std::string> rows = BuildQrCode(c.content, c.level);
    if (!c.fits) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(version_of(rows), 40);
    EXPECT_EQ(decode(rows), c.content);
  }
}

// Every level, versions spread over all three count-width classes, mixed segments and every byte.
TEST(QrCode, DecodesAtEveryLevel) {
  std::string allBytes(256, '\0');
  for (int i = 0; i < 256; ++i) allBytes[i] = static_cast<char>(i);
  const std::string contents[] = {
      "1",
      "HELLO WORLD",
      "https://example.com/pay?iban=ES9121000418450200051332&amount=1234.56",
      "BCD\n002\n1\nSCT\nBICXXXXX\nCorvane Industries S.L.\nES9121000418450200051332\nEUR1234.56\n\n\nInvoice "
      "2026-0042",
      allBytes,
      cycle("0123456789", 900) + cycle("ABCDEFGHIJ $%*+-./:", 400) + cycle("abcdefghij", 300),
  };
  for (const std::string& content : contents)
    for (const QrLevel level : kLevels) {
      SCOPED_TRACE(testing::Message() << content.substr(0, 16) << "... level " << kLevelNames[static_cast<int>(level)]);
      const std::vector<std::string> rows = BuildQrCode(content, level);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(ReadQrFormat(rows).first, level);
      EXPECT_EQ(decode(rows), content);
    }
}

// The `QR` type is the full builder held to one byte segment at level L without ECI: a plan written
// by hand from the type's capacity rule (one byte segment; count field 8 bits up to version 9, 16 at
// version 10) draws exactly its symbol, mask choice included, and nothing past version 10 is used.
TEST(QrCode, ByteSegmentAtLevelLEqualsTheQrType) {
  auto versionFor = [](std::size_t length) {
    for (int version = 1; version <= 10; ++version)
      if (8 * DataCodewords(version, QrLevel::L) >= 4 + (version <= 9 ? 8 : 16) + 8 * static_cast<int>(length))
        return version;
    return 0;
  };
  static QrPlan plan;
  for (std::size_t length : {0u, 1u, 11u, 17u, 18u, 60u, 106u, 107u, 230u, 231u, 271u, 272u, 300u})
    for (unsigned seed : {0u, 7u, 101u}) {
      SCOPED_TRACE(testing::Message() << length << " bytes, seed " << seed);
      std::string content(length, '\0');
      // Seed 101 keeps to digits, which the optimal segmentation would put in numeric mode.
      for (std::size_t i = 0; i < length; ++i)
        content[i] = seed == 101 ? static_cast<char>('0' + i % 10) : static_cast<char>((i * 73 + seed * 31) & 0xFF);
      plan = {};
      plan.version = versionFor(length);
      plan.singleByteSegment = true;
      if (plan.version == 0) {
        EXPECT_TRUE(ORVEXQRMATRIX(content).empty());
        continue;
      }
      EXPECT_EQ(BuildSymbol(content, QrLevel::L, plan, -1), ORVEXQRMATRIX(content));
    }
}

// The penalty of a finished symbol, module by module as the rules are written.
int plain_penalty(const std::vector<std::string>& rows) {
  const int size = static_cast<int>(rows.size());
  auto at = [&](int line, int k, bool vertical) { return vertical ? rows[k][line] : rows[line][k]; };
  int penalty = 0;
  for (const bool vertical : {false, true})
    for (int line = 0; line < size; ++line) {
      for (int k = 0; k < size;) {
        int end = k;
        while (end < size && at(line, end, vertical) == at(line, k, vertical)) ++end;
        if (end - k >= 5) penalty += 3 + (end - k - 5);
        k = end;
      }
      for (int k = 0; k + 11 <= size; ++k) {
        std::string window;
        for (int t = 0; t < 11; ++t) window += at(line, k + t, vertical);
        if (window == "10111010000" || window == "00001011101") penalty += 40;
      }
    }
  int dark = 0;
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) {
      dark += rows[i][j] == '1';
      if (i + 1 < size && j + 1 < size && rows[i][j] == rows[i][j + 1] && rows[i][j] == rows[i + 1][j] &&
          rows[i][j] == rows[i + 1][j + 1])
        penalty += 3;
    }
  return penalty + 10 * (std::abs(20 * dark - 10 * size * size) / (size * size));
}

// The bit-parallel penalty spans one, two or three words per line: across symbol sizes of each
// kind, the mask it picks is the first with the lowest plain penalty.
TEST(QrCode, MaskChoiceMatchesPlainPenalty) {
  for (const int version : {2, 11, 12, 20, 27, 29, 33, 40}) {
    const QrLevel level = kLevels[version % 4];
    SCOPED_TRACE(testing::Message() << "version " << version);
    const int countBits = version <= 9 ? 8 : 16;
    const std::string content = cycle(
        "Corvane QR 0042 ~ ", static_cast<std::size_t>((8 * DataCodewords(version, level) - 4 - countBits) / 8) - 3);
    QrPlan plan;
    ASSERT_TRUE(PlanSymbol(content, level, plan));
    int chosen = -1;
    const std::vector<std::string> chosenRows = BuildSymbol(content, level, plan, -1, &chosen);
    int best = -1, bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask) {
      const int penalty = plain_penalty(BuildSymbol(content, level, plan, mask));
      if (best < 0 || penalty < bestPenalty) best = mask, bestPenalty = penalty;
    }
    EXPECT_EQ(chosen, best);
    EXPECT_EQ(chosenRows, BuildSymbol(content, level, plan, best));
  }
}

TEST(QrCode, HigherLevelsNeedLargerVersions) {
  const std::string content = cycle("abcdefghijklmnopqrstuvwxyz", 100);
  int previous = 0;
  for (const QrLevel level : kLevels) {
    const int version = version_of(BuildQrCode(content, level));
    EXPECT_GT(version, previous);
    previous = version;
  }
}

#ifdef CORVANE_HAVE_QRENCODE
// The independent encoder, given our segments, version, level and mask, must draw the same modules.
std::vector<std::string> reference_symbol(std::string_view content, QrLevel level, const QrPlan& plan, int mask) {
  constexpr QRecLevel kLevel[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  constexpr QRencodeMode kMode[3] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8};
  QRinput* input = QRinput_new2(plan.version, kLevel[static_cast<int>(level)]);
  if (plan.utf8Eci) QRinput_appendECIheader(input, 26);
  for (std::size_t begin = 0; begin < content.size();) {
    std::size_t end = begin + 1;
    while (end < content.size() && plan.modes[end] == plan.modes[begin]) ++end;
    QRinput_append(input, kMode[static_cast<int>(plan.modes[begin])], static_cast<int>(end - begin),
                   reinterpret_cast<const unsigned char*>(content.data() + begin));
    begin = end;
  }
  QRcode* code = QRcode_encodeMask(input, mask);
  std::vector<std::string> rows;
  if (code != nullptr) {
    for (int i = 0; i < code->width; ++i) {
      rows.emplace_back(code->width, '0');
      for (int j = 0; j < code->width; ++j)
        if (code->data[i * code->width + j] & 1) rows.back()[j] = '1';
    }
    QRcode_free(code);
  }
  QRinput_free(input);
  return rows;
}

TEST(QrCode, EqualsIndependentEncoderAtEveryVersionAndLevel) {
  for (int version = 1; version <= kMaxVersion; ++version)
    for (const QrLevel level : kLevels) {
      SCOPED_TRACE(testing::Message() << "version " << version << " level " << kLevelNames[static_cast<int>(level)]);
      // Bytes filling the version exactly, so that each version is built at each level.
      const int countBits = version <= 9 ? 8 : 16;
      const std::string content =
          cycle("corvane report ", static_cast<std::size_t>((8 * DataCodewords(version, level) - 4 - countBits) / 8));
      QrPlan plan;
      ASSERT_TRUE(PlanSymbol(content, level, plan));
      ASSERT_EQ(plan.version, version);
      int mask = -1;
      const std::vector<std::string> ours = BuildSymbol(content, level, plan, -1, &mask);
      EXPECT_EQ(ReadQrFormat(ours).second, mask);
      EXPECT_EQ(ours, reference_symbol(content, level, plan, mask));
    }
}

// Mixed segments and the UTF-8 ECI, under every mask.
TEST(QrCode, EqualsIndependentEncoderWithSegmentsEciAndEveryMask) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::string contents[] = {
        "Factura n\xc2\xba 2026/0042: 1.234,56 \xe2\x82\xac",
        "ab0123456789cd",
        cycle("0123456789", 700) + cycle("ABCDEFGHIJ $%*+-./:", 300) + cycle("abcdefghij", 200) + "00000000000000",
    };
  // clang-format on
  for (const std::string& content : contents)
    for (const QrLevel level : kLevels) {
      QrPlan plan;
      ASSERT_TRUE(PlanSymbol(content, level, plan));
      // The reference reserves more room for an ECI header than it takes and may move up a
      // version; ours is then forced to that version too.
      const int referenceVersion = version_of(reference_symbol(content, level, plan, 0));
      ASSERT_GE(referenceVersion, plan.version);
      ASSERT_LE(referenceVersion, plan.version <= 9 ? 9 : plan.version <= 26 ? 26 : 40);
      plan.version = referenceVersion;
      for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(testing::Message() << content.substr(0, 16) << " level " << kLevelNames[static_cast<int>(level)]
                                        << " mask " << mask);
        const std::vector<std::string> ours = BuildSymbol(content, level, plan, mask);
        EXPECT_EQ(ReadQrFormat(ours).second, mask);
        EXPECT_EQ(ours, reference_symbol(content, level, plan, mask));
      }
    }
}
#endif

}  // namespace
}  // namespace corvane
