#include "barcode/pdf417/Pdf417.h"

#include "barcode/RenderForDecoder.h"
#include "barcode/ZintReference.h"
#include "barcode/pdf417/ReedSolomon929.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace pdf417;

std::vector<int> codewords_of(std::string_view content) {
  std::vector<std::uint16_t> buffer(kMaxCodewords);
  const int count = EncodeData(content, buffer);
  return count < 0 ? std::vector<int>{-1} : std::vector<int>(buffer.begin(), buffer.begin() + count);
}

std::optional<std::string> decode(const std::vector<std::string>& rows) {
  return decoder_test::DecodeBytes(decoder_test::RenderMatrix(rows, 2, 2), ZXing::BarcodeFormat::PDF417);
}

// One text per symbol row: every third row of the drawing, after checking that rows come in identical threes.
std::vector<std::string> symbol_rows(const Pdf417Symbol& symbol) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < symbol.rows.size(); r += kRowHeight) {
    EXPECT_EQ(symbol.rows[r], symbol.rows[r + 1]);
    EXPECT_EQ(symbol.rows[r], symbol.rows[r + 2]);
    rows.push_back(symbol.rows[r]);
  }
  return rows;
}

std::string random_text(std::mt19937& rng, std::string_view alphabet, std::size_t length) {
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[rng() % alphabet.size()];
  return text;
}

TEST(Pdf417, SymbolCharacterTable) {
  // The first row as the standard prints it: value 0 in clusters 0, 3 and 6.
  EXPECT_EQ(s_symbol_characters[0][0], 0x31111136u);
  EXPECT_EQ(s_symbol_characters[0][1], 0x51111125u);
  EXPECT_EQ(s_symbol_characters[0][2], 0x21111155u);
  EXPECT_EQ(ModulesOf(0x31111136u), 0b11101010111000000u);
  // Every pattern: four bars and four spaces of 1 to 6 modules, 17 in all, in the cluster that
  // (b1 - b2 + b3 - b4 + 9) mod 9 names, and no pattern twice.
  std::set<std::uint32_t> seen;
  for (int value = 0; value < 929; ++value) {
    for (int cluster = 0; cluster < 3; ++cluster) {
      const std::uint32_t widths = s_symbol_characters[value][cluster];
      int w[8], sum = 0;
      for (int e = 0; e < 8; ++e) w[e] = static_cast<int>((widths >> (28 - 4 * e)) & 0xF), sum += w[e];
      for (const int width : w) EXPECT_TRUE(width >= 1 && width <= 6) << value << "/" << cluster;
      EXPECT_EQ(sum, 17) << value << "/" << cluster;
      EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, 3 * cluster) << value << "/" << cluster;
      EXPECT_TRUE(seen.insert(widths).second) << value << "/" << cluster;
      EXPECT_EQ(s_cluster_modules[cluster][value], ModulesOf(widths));
    }
  }
}

TEST(Pdf417, ReedSolomonGenerator) {
  // (x - 3)(x - 9) = x^2 - 12x + 27, modulo 929.
  const ReedSolomon929 level0(2);
  EXPECT_EQ(level0.Generator(0), 27);
  EXPECT_EQ(level0.Generator(1), 917);
  // The level 1 coefficients as the standard lists them, lowest power first.
  const ReedSolomon929 level1(4);
  EXPECT_EQ(level1.Generator(0), 522);
  EXPECT_EQ(level1.Generator(1), 568);
  EXPECT_EQ(level1.Generator(2), 723);
  EXPECT_EQ(level1.Generator(3), 809);
  // Data followed by its error correction is a multiple of the generator: it vanishes at 3^1..3^k.
  std::vector<std::uint16_t> word = {10, 901, 428, 555, 351, 425, 429, 130, 131, 132};
  std::vector<std::uint16_t> ecc(16);
  ReedSolomon929(16).Encode(word, ecc);
  word.insert(word.end(), ecc.begin(), ecc.end());
  std::uint64_t root = 1;
  for (int i = 1; i <= 16; ++i) {
    root = root * 3 % 929;
    std::uint64_t value = 0;
    for (const std::uint16_t c : word) value = (value * root + c) % 929;
    EXPECT_EQ(value, 0u) << "root 3^" << i;
  }
}

TEST(Pdf417, Compaction) {
  const struct {
    const char* content;
    std::vector<int> codewords;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        // Text: two values per codeword, an odd count padded with the punctuation shift (29).
        {"ABC", {1, 2 * 30 + 29}},
        // Lower-case latch 27, then a b c.
        {"abc", {27 * 30 + 0, 1 * 30 + 2}},
        // Alpha shift inside lower case (27), mixed latch (28) for digits, punctuation shift (29).
        {"aBc", {27 * 30 + 0, 27 * 30 + 1, 2 * 30 + 29}},
        {"AB12", {0 * 30 + 1, 28 * 30 + 1, 2 * 30 + 29}},
        {"A;", {0 * 30 + 29, 0 * 30 + 29}},
        // Six bytes: latch 924 and five base-900 digits; seven: latch 901, five digits and one byte.
        {"\xff\xc3\xa0\xb1\x80\x81", {924, 428, 555, 351, 425, 429}},
        {"\xff\xc3\xa0\xb1\x80\x81\x82", {901, 428, 555, 351, 425, 429, 130}},
        // Digits: latch 902, then "1" and the digits in base 900.
        {"0000000000000", {902, 15, 217, 379, 11, 100}},
        // UTF-8 announces itself (ECI 26) and travels as bytes.
        {"\xc3\xa9", {927, 26, 901, 195, 169}},
    };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(codewords_of(c.content), c.codewords) << c.content;
}

TEST(Pdf417, CompactionChoice) {
  // A digit run goes to numeric compaction only where that saves codewords.
  EXPECT_EQ(codewords_of("Invoice 12").size(), 6u);
  const std::vector<int> invoice = codewords_of("Invoice 20260042123456789 EUR");
  EXPECT_NE(std::find(invoice.begin(), invoice.end(), 902), invoice.end());
  // Lower-case text with one capital keeps to text compaction, through the alpha shift.
  EXPECT_EQ(codewords_of("corvane Reports").size(), 9u);
  // The choice never needs more codewords than one compaction for the whole content.
  std::mt19937 rng(417);
  for (int i = 0; i < 200; ++i) {
    const std::string content = random_text(rng, "ab 1234567890.,;\xe9Z", 1 + rng() % 120);
    const std::size_t bytes = 1 + content.size() / 6 * 5 + content.size() % 6;
    EXPECT_LE(codewords_of(content).size(), bytes) << content;
  }
}

TEST(Pdf417, LongDigitRunsCompactAsStepwise) {
  // Long digit runs are crossed a period at a time; every content must give the codewords of the choice
  // stepped through each byte. Runs of every length around the periods, between letters, lower case,
  // punctuation and bytes, at the start, in the middle and at the end.
  auto stepwise = [](std::string_view content) {
    std::vector<std::uint16_t> buffer(kMaxCodewords);
    const int count = EncodeDataStepwise(content, buffer);
    return count < 0 ? std::vector<int>{-1} : std::vector<int>(buffer.begin(), buffer.begin() + count);
  };
  std::mt19937 rng(902);
  const std::string_view others[] = {"ABCXYZ ", "abcxyz ", ".,;:-/$", "\x80\xff\x01\xe9", "A1b2;", "\xc3\xa9"};
  std::vector<std::string> contents = {std::string(2710, '9'), std::string(2712, '0'), "A" + std::string(2600, '5'),
                                       std::string(265, '1') + "a", "\xff" + std::string(1000, '7') + "\xfe"};
  for (int i = 0; i < 400; ++i) {
    std::string content;
    const int pieces = 1 + static_cast<int>(rng() % 6);
    for (int p = 0; p < pieces && content.size() < kMaxContentBytes; ++p) {
      const std::size_t digits = rng() % 3 == 0 ? rng() % 40 : 200 + rng() % 1200;
      content += random_text(rng, "0123456789", digits);
      content += random_text(rng, others[rng() % std::size(others)], rng() % 8);
    }
    contents.push_back(content.substr(0, kMaxContentBytes));
  }
  for (const std::string& content : contents) {
    EXPECT_EQ(codewords_of(content), stepwise(content)) << content.size() << " bytes: " << content.substr(0, 40);
  }
}

TEST(Pdf417, DecodesAtEveryLevelAndShape) {
  std::mt19937 rng(15438);
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::vector<std::string> contents = {
        "Corvane",
        "Factura 2026/0042: 1.234,56 EUR (IVA incluido) <ok> [x] {y} ~ | @ ; ' \" ? !",
        std::string(100, '7'),
        "IBAN ES91 2100 0418 4502 0005 1332 - BIC CAIXESBBXXX\r\n\tline two",
        std::string("\x00\x01\x02\xff\xfe\x80", 6) + "bytes",
        "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbb" "l\xc3\xa9" "e",
        random_text(rng, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-/", 300),
    };
  // clang-format on
  for (const std::string& content : contents) {
    for (const int level : {-1, 0, 3, 8}) {
      for (const int columns : {0, 1, 7, 30}) {
        const Pdf417Symbol symbol = BuildPdf417(content, {columns, level});
        if (symbol.status != Pdf417Status::Ok) {
          // Only a column count too small for the data at a high level may refuse here.
          EXPECT_TRUE(columns != 0 && symbol.status == Pdf417Status::ColumnsTooFew) << content;
          continue;
        }
        SCOPED_TRACE(content.substr(0, 30) + " level " + std::to_string(level) + " columns " + std::to_string(columns));
        if (columns != 0) {
          EXPECT_EQ(symbol.columns, columns);
        }
        if (level >= 0) {
          EXPECT_EQ(symbol.level, level);
        }
        EXPECT_GE(symbol.symbolRows, kMinRows);
        EXPECT_LE(symbol.symbolRows, kMaxRows);
        EXPECT_EQ(symbol.rows.size(), static_cast<std::size_t>(symbol.symbolRows * kRowHeight));
        EXPECT_EQ(symbol.rows[0].size(), static_cast<std::size_t>(17 * (symbol.columns + 4) + 1));
        EXPECT_EQ(decode(symbol.rows), content);
      }
    }
  }
}

TEST(Pdf417, Capacity) {
  // At the recommended level 5 (64 error-correction codewords) 864 data codewords: the descriptor, the
  // numeric latch, 57 groups of 44 digits (15 codewords each) and 20 digits in 7 more.
  EXPECT_EQ(BuildPdf417(std::string(2528, '1'), {}).status, Pdf417Status::Ok);
  EXPECT_EQ(BuildPdf417(std::string(2529, '1'), {}).status, Pdf417Status::TooLong);
  // Two capital letters a codeword; six bytes in five codewords after the latch.
  EXPECT_EQ(BuildPdf417(std::string(1726, 'A'), {}).status, Pdf417Status::Ok);
  EXPECT_EQ(BuildPdf417(std::string(1727, 'A'), {}).status, Pdf417Status::TooLong);
  EXPECT_EQ(BuildPdf417(std::string(1034, '\xff'), {}).status, Pdf417Status::Ok);
  EXPECT_EQ(BuildPdf417(std::string(1035, '\xff'), {}).status, Pdf417Status::TooLong);
  // At level 0 the largest symbol: 928 codewords hold 2710 digits.
  const Pdf417Symbol largest = BuildPdf417(std::string(2710, '9'), {0, 0});
  ASSERT_EQ(largest.status, Pdf417Status::Ok);
  EXPECT_LE(largest.symbolRows * largest.columns, kMaxCodewords);
  EXPECT_EQ(decode(largest.rows), std::string(2710, '9'));
  EXPECT_EQ(BuildPdf417(std::string(2711, '9'), {0, 0}).status, Pdf417Status::TooLong);
  EXPECT_EQ(BuildPdf417(std::string(100000, 'x'), {}).status, Pdf417Status::TooLong);
  // One column holds at most 90 rows.
  EXPECT_EQ(BuildPdf417(std::string(200, 'A'), {1, 2}).status, Pdf417Status::ColumnsTooFew);
  // A grid of more than 928 codewords is refused even when 90 rows would hold it.
  EXPECT_EQ(BuildPdf417(std::string(1800, 'A'), {30, 0}).status, Pdf417Status::ColumnsTooFew);
}

TEST(Pdf417, ChosenColumnsKeepRowsInRange) {
  for (int length = 1; length <= 2600; length += 37) {
    const Pdf417Symbol symbol = BuildPdf417(std::string(static_cast<std::size_t>(length), 'a'), {0, 0});
    if (symbol.status != Pdf417Status::Ok) continue;
    EXPECT_GE(symbol.symbolRows, kMinRows) << length;
    EXPECT_LE(symbol.symbolRows, kMaxRows) << length;
    EXPECT_LE(symbol.symbolRows * symbol.columns, kMaxCodewords) << length;
  }
}

#ifdef CORVANE_HAVE_ZINT
// The independent encoder, forced to the same columns and level, draws the same rows wherever it makes
// the same compaction choice: capital letters and spaces (text, alpha), long digit runs (numeric) and
// bytes that are not UTF-8 (byte compaction).
TEST(Pdf417, EqualsIndependentEncoder) {
  std::mt19937 rng(2026);
  std::vector<std::string> contents = {"ABC",
                                       "HELLO WORLD",
                                       std::string(2710, '3'),
                                       std::string(44, '0'),
                                       std::string("\xff\x80\x81\x82\x83\x84", 6),
                                       "\xff\xfe"};
  for (int i = 0; i < 20; ++i) {
    contents.push_back(random_text(rng, "ABCDEFGHIJKLMNOPQRSTUVWXYZ ", 1 + rng() % 400));
    contents.push_back(random_text(rng, "0123456789", 13 + rng() % 600));
    std::string bytes = "\xff" + random_text(rng, "\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x81\xfe", rng() % 300);
    contents.push_back(bytes);
  }
  int compared = 0;
  for (const std::string& content : contents) {
    const int level = static_cast<int>(rng() % 9);
    const int columns = 1 + static_cast<int>(rng() % 30);
    const Pdf417Symbol ours = BuildPdf417(content, {columns, level});
    if (ours.status != Pdf417Status::Ok) continue;
    SCOPED_TRACE(content.substr(0, 20) + " level " + std::to_string(level) + " columns " + std::to_string(columns));
    const std::vector<std::string> theirs = zint_reference::Matrix(BARCODE_PDF417, content, columns, 0, level);
    EXPECT_EQ(symbol_rows(ours), theirs);
    ++compared;
  }
  EXPECT_GT(compared, 40);
}
#endif

}  // namespace
}  // namespace corvane
