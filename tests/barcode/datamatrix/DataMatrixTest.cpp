#include "barcode/datamatrix/DataMatrix.h"

#include "barcode/RenderForDecoder.h"
#include "barcode/ZintReference.h"
#include "barcode/datamatrix/DataMatrixMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if __has_include(<dmtx.h>)
#include <dmtx.h>
#define CORVANE_HAVE_DMTX 1
#endif

namespace corvane {
namespace {

using namespace dm_full;

constexpr DmEncodation kEncodations[] = {DmEncodation::Ascii, DmEncodation::C40,     DmEncodation::Text,
                                         DmEncodation::X12,   DmEncodation::Edifact, DmEncodation::Base256};
constexpr const char* kNames[] = {"ASCII", "C40", "Text", "X12", "EDIFACT", "Base256"};

std::optional<std::string> decode(const std::vector<std::string>& rows) {
  return decoder_test::DecodeBytes(decoder_test::RenderMatrix(rows, 2, 5), ZXing::BarcodeFormat::DataMatrix);
}

std::string cycle(std::string_view alphabet, std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = alphabet[i % alphabet.size()];
  return text;
}

TEST(DataMatrix, TableCells) {
  EXPECT_EQ(s_sizes[0].rows, 10);
  EXPECT_EQ(s_sizes[13].dataCodewords, 174);  // 48 x 48
  EXPECT_EQ(s_sizes[14].blocks, 2);           // 52 x 52
  EXPECT_EQ(s_sizes[23].rows, 144);
  EXPECT_EQ(s_sizes[23].dataCodewords, 1558);
  EXPECT_EQ(s_sizes[23].eccCodewords, 620);
  EXPECT_EQ(s_sizes[23].RegionsDown(), 6);
  EXPECT_EQ(s_sizes[24].cols, 18);           // 8 x 18
  EXPECT_EQ(s_sizes[29].dataCodewords, 49);  // 16 x 48
  EXPECT_EQ(s_sizes[29].RegionsAcross(), 2);
  for (const DmSize& size : s_sizes) {
    EXPECT_EQ(size.eccCodewords % size.blocks, 0) << size.rows << "x" << size.cols;
    // Data and error correction fill the mapping matrix, but for the 4 modules that some sizes leave.
    const int modules = size.RegionsDown() * size.regionRows * size.RegionsAcross() * size.regionCols;
    EXPECT_LE(modules - 8 * (size.dataCodewords + size.eccCodewords), 4) << size.rows << "x" << size.cols;
    EXPECT_GE(modules - 8 * (size.dataCodewords + size.eccCodewords), 0) << size.rows << "x" << size.cols;
  }
}

// The `DATAMATRIX` type is the full builder held to ASCII encodation and square sizes up to 44 x 44:
// ASCII at the smallest square size draws its symbol, for contents of every length up to the type's
// capacity and past it (digit pairs, NUL, Upper Shift bytes, text the mixed encodation would shorten).
TEST(DataMatrix, AsciiEqualsTheDataMatrixType) {
  static DmEncoded encoded;
  const std::string alphabets[] = {"0123456789", "CORVANE REPORT ",
                                   std::string("a\0\xE9"
                                               "7",
                                               4)};
  for (const std::string& alphabet : alphabets)
    for (std::size_t length = 0; length <= 300; length += 7) {
      const std::string content = cycle(alphabet, length);
      SCOPED_TRACE(testing::Message() << length << " bytes of " << alphabet.substr(0, 4));
      ASSERT_TRUE(Encode(content, DmEncodation::Ascii, DmShape::Square, false, encoded));
      if (encoded.size->rows > 44) {
        EXPECT_TRUE(ORVEXDATAMATRIX(content).empty());
        continue;
      }
      EXPECT_EQ(Draw(encoded), ORVEXDATAMATRIX(content));
    }
}

// Every size of the table, filled to its last data codeword, decodes.
TEST(DataMatrix, EverySizeDecodes) {
  for (int s = 0; s < static_cast<int>(s_sizes.size()); ++s) {
    const DmSize& size = s_sizes[s];
    SCOPED_TRACE(testing::Message() << size.rows << 'x' << size.cols);
    const std::string content = cycle("0123456789", 2 * static_cast<std::size_t>(size.dataCodewords));
    DmEncoded encoded;
    ASSERT_TRUE(EncodeAt(content, DmEncodation::Ascii, false, s, encoded));
    EXPECT_EQ(decode(Draw(encoded)), content);
  }
}

// Every encodation, at the ends of its runs (whole triplets or groups, one or two bytes over), in
// square and rectangular symbols, decodes back to the content.
TEST(DataMatrix, EveryEncodationDecodes) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::string contents[] = {
        "A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEFG", "ABCDEFGHI", "abcdefghi", "HELLO WORLD 12345", "12", "A1", "ABC-123", "lower case text",
        "MIXED Case 09", "CR\r*>X12", "EDIFACT:=?@", std::string("b\xe9yte\x01\x80\xff", 8),
    };
  // clang-format on
  for (const std::string& content : contents)
    for (const DmShape shape : {DmShape::Square, DmShape::Rectangle})
      for (int e = 0; e < 6; ++e) {
        DmEncoded encoded;
        if (!Encode(content, kEncodations[e], shape, false, encoded)) continue;
        SCOPED_TRACE(testing::Message() << '"' << content << "\" " << kNames[e] << ' ' << encoded.size->rows << 'x'
                                        << encoded.size->cols);
        const std::vector<std::string> rows = Draw(encoded);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(encoded.size->rows));
        ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(encoded.size->cols));
        EXPECT_EQ(decode(rows), content);
      }
}

TEST(DataMatrix, ChoiceKeepsSymbolsSmall) {
  const struct {
    std::string content;
    int rows;  // of the symbol chosen
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {"ABCDEFGHIJKLMNO", 16},              // C40: 1 + 10 codewords, ASCII would need 15
        {cycle("ABC 123", 300), 52},          // C40
        {cycle("abc def", 300), 52},          // Text
        {cycle("12", 3116), 144},             // ASCII digit pairs at the largest size
        {std::string(1555, '\xa5'), 144},     // Base 256
    };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    const std::vector<std::string> rows = BuildDataMatrix(c.content, DmShape::Square);
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
    EXPECT_EQ(decode(rows), c.content);
  }
  EXPECT_TRUE(BuildDataMatrix(cycle("12", 3117), DmShape::Square).empty());
  EXPECT_EQ(BuildDataMatrix(cycle("ABC", 2335), DmShape::Square).size(), 144u);  // C40, the last in ASCII
  EXPECT_TRUE(BuildDataMatrix(cycle("ABC", 2336), DmShape::Square).empty());
  EXPECT_EQ(BuildDataMatrix(cycle("ABC", 72), DmShape::Rectangle).size(), 16u);
  EXPECT_TRUE(BuildDataMatrix(cycle("ABC", 73), DmShape::Rectangle).empty());
  EXPECT_TRUE(BuildDataMatrix(std::string(1556, '\xa5'), DmShape::Square).empty());
  // Rectangles hold at most 49 data codewords.
  EXPECT_EQ(BuildDataMatrix(std::string(98, '7'), DmShape::Rectangle).size(), 16u);
  EXPECT_TRUE(BuildDataMatrix(std::string(99, '\x01'), DmShape::Rectangle).empty());
}

// The size search skips the sizes that the encodation's length rules out; over many contents of
// every encodation it lands where trying each size in turn does.
TEST(DataMatrix, SizeSearchEqualsTryingEverySize) {
  unsigned state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
  const std::string_view alphabets[] = {
      "ABCDEFGHIJ 0123456789", "abcdefghij 0123", "ABC*>\r 09", "EDI:=?@ABC", "0123456789", "\x01\x80\xff\x7fz"};
  for (int round = 0; round < 3000; ++round) {
    const std::string_view alphabet = alphabets[round % 6];
    std::string content(1 + next() % (round % 50 == 0 ? 1600 : 90), ' ');
    for (char& c : content) c = alphabet[next() % alphabet.size()];
    for (int e = 0; e < 6; ++e)
      for (const DmShape shape : {DmShape::Square, DmShape::Rectangle}) {
        DmEncoded searched, tried;
        const bool found = Encode(content, kEncodations[e], shape, false, searched);
        int expected = -1;
        for (int s = shape == DmShape::Square ? 0 : 24; s < (shape == DmShape::Square ? 24 : 30) && expected < 0; ++s)
          if (EncodeAt(content, kEncodations[e], false, s, tried)) expected = s;
        ASSERT_EQ(found, expected >= 0) << content << ' ' << kNames[e];
        if (found) {
          ASSERT_EQ(searched.size - s_sizes.data(), expected) << content << ' ' << kNames[e];
        }
      }
  }
}

TEST(DataMatrix, Gs1StartsWithFnc1) {
  const std::string content =
      "0109501101530003\x1d"
      "10LOT7";
  DmEncoded encoded;
  ASSERT_TRUE(Encode(content, DmEncodation::Ascii, DmShape::Square, true, encoded));
  EXPECT_EQ(encoded.codewords[0], 232);
  const std::vector<std::string> rows = BuildGs1DataMatrix(content);
  const ZXing::Result result = ZXing::ReadBarcode(decoder_test::RenderMatrix(rows, 2, 4).view(),
                                                  ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix));
  ASSERT_TRUE(result.isValid());
  EXPECT_EQ(result.symbologyIdentifier(), "]d2");  // GS1 DataMatrix
  EXPECT_TRUE(BuildGs1DataMatrix("01\x7f").empty());
  EXPECT_TRUE(BuildGs1DataMatrix("01\xc3\xa9").empty());
}

// ---- Switching encodation inside one content ----

int size_index(const DmEncoded& encoded) { return static_cast<int>(encoded.size - s_sizes.data()); }

// Contents whose runs suit different encodations, each decoding back from the mixed symbol.
TEST(DataMatrixMixed, MixedContentsDecode) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::string contents[] = {
        "ABCDEFabcdef",
        "INVOICE 2026-000123 total 1234.50 EUR",
        cycle("ABCDEFGHI", 18) + cycle("abcdefghi", 18),
        std::string(30, '\xa5') + "0123456789012345" + "HELLO WORLD" + std::string("\x01\x02\x80", 3),
        cycle("EDI:=?@/", 40) + "abc",
        "12345" + cycle("*>\rAB", 30) + "x",
        std::string("Caf\xc3\xa9 ") + cycle("lower text ", 44) + "UPPER 0042",
        std::string(260, '\xf0') + "ABC",  // Base 256 run with the two-codeword length field
        cycle("A1b:\x90", 97),
        std::string(1, '\0') + "z",
    };
  // clang-format on
  for (const std::string& content : contents)
    for (const DmShape shape : {DmShape::Square, DmShape::Rectangle}) {
      DmEncoded encoded;
      if (!EncodeMixed(content, shape, false, encoded)) {
        EXPECT_EQ(shape, DmShape::Rectangle) << content;  // every content above fits a square symbol
        continue;
      }
      SCOPED_TRACE(testing::Message() << '"' << content.substr(0, 24) << "\" " << encoded.size->rows << 'x'
                                      << encoded.size->cols);
      EXPECT_EQ(decode(Draw(encoded)), content);
    }
}

// Where switching needs fewer codewords than any one encodation, and how many.
TEST(DataMatrixMixed, SwitchingBeatsEverySingleEncodation) {
  const struct {
    std::string content;
    int length;  // data codewords of the mixed encodation
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {"ABCDEFabcdef", 11},                                          // C40 4 + Text 4, latches and unlatch
        {cycle("ABCDEFGHI", 18) + cycle("abcdefghi", 18), 27},         // ASCII alone 36
        {std::string(300, '\xa5') + std::string(600, '7'), 603},       // Base 256 (two-codeword length), digit pairs
        {cycle("EDI:=?@/", 40) + "abc", 35},                           // EDIFACT groups, unlatch, ASCII
    };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 24));
    EXPECT_EQ(MixedLength(c.content, false), c.length);
    DmEncoded mixed, single;
    ASSERT_TRUE(EncodeMixed(c.content, DmShape::Square, false, mixed));
    EXPECT_GE(mixed.size->dataCodewords, c.length);
    for (int e = 0; e < 6; ++e)
      if (Encode(c.content, kEncodations[e], DmShape::Square, false, single)) {
        EXPECT_LE(size_index(mixed), size_index(single)) << kNames[e];
      }
    EXPECT_EQ(decode(Draw(mixed)), c.content);
  }
  // The symbols themselves: 22 x 22 where the best single encodation needs 24 x 24, 96 x 96 for 120 x 120.
  EXPECT_EQ(BuildDataMatrix(cycle("ABCDEFGHI", 18) + cycle("abcdefghi", 18), DmShape::Square).size(), 22u);
  EXPECT_EQ(BuildDataMatrix(std::string(300, '\xa5') + std::string(600, '7'), DmShape::Square).size(), 96u);
}

// Over many random contents the mixed encodation never needs a larger symbol than the best single one,
// never more codewords than a single one that fits a size, and its symbols decode.
TEST(DataMatrixMixed, NeverWorseThanOneEncodation) {
  unsigned state = 2026;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
  const std::string_view runs[] = {"ABCDEFGHIJ 0123456789", "abcdefghij 0123", "ABC*>\r 09", "EDI:=?@ABC", "0123456789",
                                   "\x01\x80\xff\x7fz",     "Mixed Text, 42."};
  for (int round = 0; round < 1500; ++round) {
    // Runs of 1 to 20 bytes, each from one alphabet.
    std::string content;
    const std::size_t length = 1 + next() % (round % 100 == 0 ? 1500 : 80);
    while (content.size() < length) {
      const std::string_view alphabet = runs[next() % 7];
      for (int k = 1 + static_cast<int>(next() % 20); k > 0 && content.size() < length; --k)
        content += alphabet[next() % alphabet.size()];
    }
    const int length_mixed = MixedLength(content, false);
    for (const DmShape shape : {DmShape::Square, DmShape::Rectangle}) {
      DmEncoded mixed, single;
      const bool found = EncodeMixed(content, shape, false, mixed);
      for (int e = 0; e < 6; ++e) {
        if (!Encode(content, kEncodations[e], shape, false, single)) continue;
        ASSERT_TRUE(found) << content << ' ' << kNames[e];
        ASSERT_LE(size_index(mixed), size_index(single)) << content << ' ' << kNames[e];
      }
      if (!found) continue;
      ASSERT_LE(length_mixed, mixed.size->dataCodewords) << content;
      if (round % 15 == 0) {
        ASSERT_EQ(decode(Draw(mixed)), content) << content;
      }
    }
    // Each size a single encodation fits (its whole content, end rules included) the mixed one fits.
    for (int s = 0; s < static_cast<int>(s_sizes.size()); s += 3)
      for (int e = 0; e < 6; ++e) {
        DmEncoded single, mixed;
        if (EncodeAt(content, kEncodations[e], false, s, single)) {
          ASSERT_TRUE(EncodeMixedAt(content, false, s, mixed)) << content << ' ' << kNames[e] << ' ' << s;
        }
      }
  }
}

// At every size, contents that fill it to the last codeword or leave one, two or three over, ending in
// each encodation with its partial triplets and groups: the end-of-data rules hold and the symbol reads.
TEST(DataMatrixMixed, EndOfDataAtEverySizeBoundary) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::string patterns[] = {
        cycle("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3200),  // C40
        cycle("abcdefghijklmnopqrstuvwxyz", 3200),  // Text
        cycle("AB*>\r12 XYZ", 3200),                 // X12
        cycle("EDI:=?@/;<", 3200),                   // EDIFACT
        cycle("EDI:=?@/;<", 3200).substr(0, 2000) + cycle("ab", 1200),
        cycle(std::string("\x80\xff\x01\xa5", 4), 3200),  // Base 256
        cycle("1234567890A", 3200),                  // digit pairs and single digits
        cycle(std::string("AB12ab:;\xe9", 9), 3200),
    };
  // clang-format on
  for (int s = 0; s < static_cast<int>(s_sizes.size()); ++s) {
    const int capacity = s_sizes[s].dataCodewords;
    for (const std::string& pattern : patterns) {
      // The longest prefix that fits (the mixed length is not monotone byte by byte, so any prefix
      // that fits while the next does not will do).
      std::size_t fits = 0, over = pattern.size();
      while (over - fits > 1) {
        const std::size_t middle = (fits + over) / 2;
        const int needed = MixedLength(std::string_view(pattern).substr(0, middle), false);
        (needed >= 0 && needed <= capacity ? fits : over) = middle;
      }
      for (std::size_t length = fits >= 3 ? fits - 3 : 0; length <= fits + 1; ++length) {
        const std::string content = pattern.substr(0, length);
        const int needed = MixedLength(content, false);
        const bool holds = needed >= 0 && needed <= capacity;
        DmEncoded encoded;
        SCOPED_TRACE(testing::Message() << s_sizes[s].rows << 'x' << s_sizes[s].cols << ' ' << length << " bytes, "
                                        << needed << " codewords");
        ASSERT_EQ(EncodeMixedAt(content, false, s, encoded), holds);
        if (!holds || length == 0) continue;
        if (length + 1 >= fits) {  // the fullest ones read back
          EXPECT_EQ(decode(Draw(encoded)), content);
        }
      }
    }
  }
}

// GS1: FNC1 first and each group separator as FNC1, also inside C40 and Text runs.
TEST(DataMatrixMixed, Gs1SwitchesAndKeepsFnc1) {
  const std::string contents[] = {
      "0109501101530003\x1d"
      "10LOT7",
      "0109501101530003\x1d"
      "21ABCDEFGHIJKLMNOPQRSTUV\x1d"
      "10ABCDEFGHIJ",
      "01095011015300031719123110abcdefghijklmnop\x1d"
      "21qrstuvwxyz",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    DmEncoded encoded;
    ASSERT_TRUE(EncodeMixed(content, DmShape::Square, true, encoded));
    EXPECT_EQ(encoded.codewords[0], 232);
    const ZXing::Result result = ZXing::ReadBarcode(decoder_test::RenderMatrix(Draw(encoded), 2, 4).view(),
                                                    ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix));
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.symbologyIdentifier(), "]d2");
    const ZXing::ByteArray& bytes = result.bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    EXPECT_EQ(Draw(encoded), BuildGs1DataMatrix(content));
  }
}

#ifdef CORVANE_HAVE_DMTX
// The independent encoder with the same encodation and size forced.
std::vector<std::string> reference_symbol(std::string content, DmEncodation encodation, int sizeIndex) {
  DmtxEncode* enc = dmtxEncodeCreate();
  dmtxEncodeSetProp(enc, DmtxPropScheme, static_cast<int>(encodation));
  dmtxEncodeSetProp(enc, DmtxPropSizeRequest, sizeIndex);
  dmtxEncodeSetProp(enc, DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
  std::vector<std::string> rows;
  if (dmtxEncodeDataMatrix(enc, static_cast<int>(content.size()), reinterpret_cast<unsigned char*>(content.data())) ==
      DmtxPass) {
    const int width = dmtxImageGetProp(enc->image, DmtxPropWidth);
    const int height = dmtxImageGetProp(enc->image, DmtxPropHeight);
    for (int y = height - 1; y >= 0; --y) {
      rows.emplace_back(width, '0');
      for (int x = 0; x < width; ++x) {
        int value = 255;
        dmtxImageGetPixelValue(enc->image, x, y, 0, &value);
        if (value < 128) rows.back()[x] = '1';
      }
    }
  }
  dmtxEncodeDestroy(&enc);
  return rows;
}

TEST(DataMatrix, EqualsIndependentEncoder) {
  const struct {
    std::string content;
    DmEncodation encodation;
    // A table in its standard shape, kept as it is laid out.
    // clang-format off
    } cases[] = {
        {"Corvane 2026", DmEncodation::Ascii},
        {cycle("0123456789", 2400), DmEncodation::Ascii},      // 132 x 132, eight blocks
        {cycle("report-", 400), DmEncodation::Ascii},          // 64 x 64, two blocks
        {"ABCDEFGHI", DmEncodation::C40},
        {cycle("ABC 123", 600), DmEncodation::C40},
        {"abcdefghi", DmEncodation::Text},
        {cycle("ABC*>\r", 300), DmEncodation::X12},
        {"ABCDEFGH", DmEncodation::Edifact},
        {cycle("EDI:=?@", 400), DmEncodation::Edifact},
        {std::string("\x01\x80\xff\x7f", 4), DmEncodation::Base256},
        {std::string(600, '\xa5'), DmEncodation::Base256},
    };
  // clang-format on
  for (const auto& c : cases) {
    for (const DmShape shape : {DmShape::Square, DmShape::Rectangle}) {
      DmEncoded encoded;
      if (!Encode(c.content, c.encodation, shape, false, encoded)) continue;
      const int sizeIndex = static_cast<int>(encoded.size - s_sizes.data());
      SCOPED_TRACE(testing::Message() << c.content.substr(0, 16) << ' ' << kNames[static_cast<int>(c.encodation)] << ' '
                                      << encoded.size->rows << 'x' << encoded.size->cols);
      EXPECT_EQ(Draw(encoded), reference_symbol(c.content, c.encodation, sizeIndex));
    }
  }
}

// A second reader for the mixed symbols: libdmtx's decoder, on symbols filled to within two
// codewords in each size up to 40 x 40, so that the end-of-data rules are read the same way by both.
// 8 x 32 is left out: that decoder does not read some of its C40 symbols, its own encoder's included.
std::optional<std::string> dmtx_decode(const std::vector<std::string>& rows) {
  decoder_test::LumImage image = decoder_test::RenderMatrix(rows, 2, 3);
  DmtxImage* dmtxImage = dmtxImageCreate(image.pixels.data(), image.width, image.height, DmtxPack8bppK);
  DmtxDecode* decoder = dmtxDecodeCreate(dmtxImage, 1);
  DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 2000);
  std::optional<std::string> text;
  if (DmtxRegion* region = dmtxRegionFindNext(decoder, &timeout)) {
    if (DmtxMessage* message = dmtxDecodeMatrixRegion(decoder, region, DmtxUndefined)) {
      text.emplace(reinterpret_cast<const char*>(message->output), message->outputIdx);
      dmtxMessageDestroy(&message);
    }
    dmtxRegionDestroy(&region);
  }
  dmtxDecodeDestroy(&decoder);
  dmtxImageDestroy(&dmtxImage);
  return text;
}

TEST(DataMatrixMixed, SecondDecoderReadsTheSame) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const std::string patterns[] = {
        cycle("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 400), cycle("abcdefghijklmnopqrstuvwxyz", 400),
        cycle("AB*>\r12 XYZ", 400),             cycle("EDI:=?@/;<", 200) + cycle("ab", 200),
        cycle(std::string("\x80\xff\x01\xa5", 4), 400), cycle(std::string("AB12ab:;\xe9", 9), 400),
    };
  // clang-format on
  int read = 0;
  for (int s = 0; s < static_cast<int>(s_sizes.size()); ++s) {
    const int capacity = s_sizes[s].dataCodewords;
    if (capacity > 114 || s_sizes[s].cols == 32) continue;
    for (const std::string& pattern : patterns)
      for (std::size_t length = 1; length <= pattern.size(); ++length) {
        const std::string content = pattern.substr(0, length);
        const int needed = MixedLength(content, false);
        if (needed > capacity) break;
        DmEncoded encoded;
        if (needed < capacity - 1 || !EncodeMixedAt(content, false, s, encoded)) continue;
        EXPECT_EQ(dmtx_decode(Draw(encoded)), content) << s_sizes[s].rows << 'x' << s_sizes[s].cols << ' ' << content;
        ++read;
      }
  }
  EXPECT_GT(read, 80);
}
#endif

#ifdef CORVANE_HAVE_ZINT
// 144 x 144 is the one size whose data does not end with the last block, so its error correction
// starts in the middle of the block cycle. The other reference, above, starts it at block 0 (and
// its symbols of this size do not read); this one follows the standard.
TEST(DataMatrix, LargestSizeEqualsIndependentEncoder) {
  const std::string content = cycle("0123456789", 3000);
  DmEncoded encoded;
  ASSERT_TRUE(Encode(content, DmEncodation::Ascii, DmShape::Square, false, encoded));
  ASSERT_EQ(encoded.size->rows, 144);
  const std::vector<std::string> rows = Draw(encoded);
  EXPECT_EQ(rows, zint_reference::Matrix(BARCODE_DATAMATRIX, content, 24, DM_SQUARE));
  EXPECT_EQ(decode(rows), content);
}
#endif

}  // namespace
}  // namespace corvane
