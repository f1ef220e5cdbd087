// The symbol character table checked cell by cell against an independent decoder.
//
// A decoder that reads a wrong pattern for a codeword value hides the fault as long as error correction can
// repair it, so every symbol here is built at error-correction level 0 (two error-correction codewords: one
// error or two erasures repaired) and holds each value it checks at least three times in the same cluster.
// A wrong cell then leaves at least three wrong codewords, which no correction of that symbol can repair (the
// code's minimum distance is 3, so a miscorrection changes a fourth codeword and leaves the three wrong ones
// as they are): the decoder refuses the symbol, or reads bytes other than those the test computes on its own.
#include "barcode/pdf417/Pdf417.h"

#include "barcode/RenderForDecoder.h"
#include "barcode/pdf417/ReedSolomon929.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace pdf417;

// The decoder's result for a symbol drawn one symbol row per text row (rows repeat three times).
ZXing::Result Read(const Pdf417Symbol& symbol) {
  const auto image = decoder_test::RenderMatrix(symbol.rows, 2, 2);
  return ZXing::ReadBarcode(image.view(),
                            ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::PDF417).setTryHarder(true));
}

std::optional<std::string> ReadBytes(const Pdf417Symbol& symbol) {
  const ZXing::Result result = Read(symbol);
  if (!result.isValid()) return std::nullopt;
  return std::string(result.bytes().begin(), result.bytes().end());
}

// Byte compaction by 924: every five base-900 codewords are the six bytes of one 48-bit number.
std::string BytesOfGroups(const std::vector<std::uint16_t>& groups) {
  std::string bytes;
  for (std::size_t g = 0; g + 5 <= groups.size(); g += 5) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) value = value * 900 + groups[g + k];
    for (int b = 5; b >= 0; --b) bytes.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
  }
  return bytes;
}

// The first codeword of a group keeps the group's value below 2^48: 428 x 900^4 + (900^4 - 1) < 2^48.
constexpr int kLargestGroupStart = 428;

// Values 0 to 899 in every cluster. Each symbol is 30 x 30 codewords: the length descriptor, the latch 924,
// 179 groups of five, one pad and the two error-correction codewords. In every cluster the symbol takes
// values not yet checked there, three copies each; group starts take values up to 428.
TEST(Pdf417Table, EveryDataValueInEveryClusterReadsBack) {
  constexpr int kColumns = 30;
  constexpr int kGroupCells = 179 * 5;
  constexpr int kFirstGroupCell = 2;  // after the descriptor and the latch
  std::array<std::deque<int>, 3> pendingLow, pendingHigh;
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 900; ++v) (v <= kLargestGroupStart ? pendingLow : pendingHigh)[k].push_back(v);
  std::array<std::array<int, 900>, 3> copiesInOneSymbol{};  // most copies of a value in one symbol's cluster

  int symbols = 0;
  auto pending = [&] {
    for (int k = 0; k < 3; ++k)
      if (!pendingLow[k].empty() || !pendingHigh[k].empty()) return true;
    return false;
  };
  while (pending()) {
    ASSERT_LT(++symbols, 20);
    std::vector<std::uint16_t> groups(kGroupCells, 0);
    for (int k = 0; k < 3; ++k) {
      std::vector<int> starts, others;  // indexes into `groups` of this cluster's cells
      for (int g = 0; g < kGroupCells; ++g) {
        if ((g + kFirstGroupCell) / kColumns % 3 != k) continue;
        (g % 5 == 0 ? starts : others).push_back(g);
      }
      std::vector<int> startCopies, otherCopies;
      const std::size_t triples = (starts.size() + others.size()) / 3;
      for (std::size_t t = 0; t < triples; ++t) {
        // Small values first while group starts are unfilled, then the large ones, then the rest.
        auto& first = startCopies.size() < starts.size() ? pendingLow[k] : pendingHigh[k];
        auto& second = &first == &pendingLow[k] ? pendingHigh[k] : pendingLow[k];
        int value = 0;
        if (!first.empty()) {
          value = first.front(), first.pop_front();
        } else if (!second.empty()) {
          value = second.front(), second.pop_front();
        }
        for (int c = 0; c < 3; ++c)
          (value <= kLargestGroupStart && startCopies.size() < starts.size() ? startCopies : otherCopies)
              .push_back(value);
      }
      std::array<int, 900> copies{};
      for (std::size_t i = 0; i < starts.size(); ++i) {
        const int value = i < startCopies.size() ? startCopies[i] : 0;
        groups[static_cast<std::size_t>(starts[i])] = static_cast<std::uint16_t>(value);
        ++copies[static_cast<std::size_t>(value)];
      }
      for (std::size_t i = 0; i < others.size(); ++i) {
        const int value = i < otherCopies.size() ? otherCopies[i] : 0;
        groups[static_cast<std::size_t>(others[i])] = static_cast<std::uint16_t>(value);
        ++copies[static_cast<std::size_t>(value)];
      }
      for (int v = 0; v < 900; ++v) copiesInOneSymbol[k][v] = std::max(copiesInOneSymbol[k][v], copies[v]);
    }
    std::vector<std::uint16_t> data = {924};
    data.insert(data.end(), groups.begin(), groups.end());
    const Pdf417Symbol symbol = AssembleSymbol(data, {kColumns, 0});
    ASSERT_EQ(symbol.status, Pdf417Status::Ok);
    ASSERT_EQ(symbol.symbolRows, 30);
    EXPECT_EQ(ReadBytes(symbol), BytesOfGroups(groups)) << "symbol " << symbols;
  }
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 900; ++v) EXPECT_GE(copiesInOneSymbol[k][v], 3) << "value " << v << " cluster " << k;
  EXPECT_LE(symbols, 11);
}

// The function codewords the decoder acts on. Each case is a short unit of three or six codewords (so that
// every codeword of it stays in one cluster of a one-column symbol) written three times, after a lead of 0, 1 or 2
// codewords without output of their own (latches to text, or file id codewords inside a macro control
// block) that moves the unit through the three clusters, and before a tail.
struct FunctionCase {
  const char* what;
  std::vector<std::uint16_t> head;  // before the lead
  std::vector<std::uint16_t> unit;
  std::vector<std::uint16_t> tail;
  std::string bytes;       // read back
  int sequenceIndex = -1;  // of a macro control block
  std::uint16_t lead = 900;
};

TEST(Pdf417Table, FunctionCodewordsReadBack) {
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
    const FunctionCase cases[] = {
        // Text latch, then "AB" (0 x 30 + 1) twice.
        {"900", {}, {900, 1, 1}, {}, "ABABABABABAB"},
        // Byte compaction: one byte per codeword when fewer than six follow.
        {"901", {}, {901, 0xE9, 900}, {}, "\xE9\xE9\xE9"},
        // Numeric compaction: 123 is "1" and the digits "23".
        {"902", {}, {902, 123, 900}, {}, "232323"},
        // Byte compaction of whole groups, latched afresh for each (a unit of six keeps 924 in one cluster).
        {"924", {}, {924, 1, 2, 3, 4, 5}, {}, BytesOfGroups({1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5})},
        // A shift to byte compaction for one codeword, inside text compaction.
        {"913", {900}, {913, 0xC4, 1}, {}, "\xC4" "AB\xC4" "AB\xC4" "AB"},
        // Character-set ECI 26 (UTF-8): no bytes of its own.
        {"927", {}, {927, 26, 900}, {1}, "AB"},
        // General-purpose ECI (two codewords) and user-defined ECI (one): no bytes of their own either.
        {"926", {}, {926, 0, 5}, {1}, "AB"},
        {"925", {}, {925, 5, 900}, {1}, "AB"},
        // Macro control block: segment index (111 is "1" and "11"), file id, three optional file names
        // (923, field 0, "AB"), and the terminator nine times so that each cluster holds three.
        {"923", {1, 928, 0, 111, 7}, {923, 0, 1}, {922}, "AB", 11, 7},
        {"922", {1, 928, 0, 111, 7}, {922, 922, 922}, {922, 922, 922, 922, 922, 922}, "AB", 11, 7},
    };
  // clang-format on
  for (const FunctionCase& c : cases) {
    for (int lead = 0; lead < 3; ++lead) {
      SCOPED_TRACE(std::string(c.what) + " lead " + std::to_string(lead));
      std::vector<std::uint16_t> data = c.head;
      data.insert(data.end(), static_cast<std::size_t>(lead), c.lead);
      for (int copy = 0; copy < 3; ++copy) data.insert(data.end(), c.unit.begin(), c.unit.end());
      data.insert(data.end(), c.tail.begin(), c.tail.end());
      // One column: each row holds one codeword, so the symbol has no padding.
      const Pdf417Symbol symbol = AssembleSymbol(data, {1, 0});
      ASSERT_EQ(symbol.status, Pdf417Status::Ok);
      ASSERT_EQ(symbol.symbolRows, static_cast<int>(data.size()) + 3);
      const ZXing::Result result = Read(symbol);
      if (!result.isValid()) {
        ADD_FAILURE() << "not read: " << ToString(result.error());
        continue;
      }
      EXPECT_EQ(std::string(result.bytes().begin(), result.bytes().end()), c.bytes);
      EXPECT_EQ(result.sequenceIndex(), c.sequenceIndex);
    }
  }
}

// The two error-correction codewords of a symbol without padding whose data is `data`.
std::array<std::uint16_t, 2> LevelZeroEcc(const std::vector<std::uint16_t>& data) {
  std::vector<std::uint16_t> protectedWords = {static_cast<std::uint16_t>(data.size() + 1)};  // length descriptor
  protectedWords.insert(protectedWords.end(), data.begin(), data.end());
  std::array<std::uint16_t, 2> words{};
  ReedSolomon929(2).Encode(protectedWords, words);
  return words;
}

// Chooses data[free] and data[free + 1] (0 to 899) so that both error-correction codewords are `value`,
// trying values 7 to 99 of data[knob] until the solution falls below 900. The code is linear over GF(929),
// so the two codewords are those of the data with both free codewords 0, plus each free codeword times
// what a 1 in it adds: two equations, solved by Cramer's rule.
bool SolveEccTo(std::vector<std::uint16_t>& data, std::size_t free, std::size_t knob, int value) {
  constexpr std::int64_t kModulus = ReedSolomon929::kModulus;
  auto reduce = [](std::int64_t v) { return (v % kModulus + kModulus) % kModulus; };
  auto inverse = [](std::int64_t v) {  // v^(p - 2)
    std::int64_t result = 1;
    for (int e = 0; e < kModulus - 2; ++e) result = result * v % kModulus;
    return result;
  };
  for (std::uint16_t k = 7; k < 100; ++k) {
    data[knob] = k;
    data[free] = data[free + 1] = 0;
    const auto base = LevelZeroEcc(data);
    data[free] = 1;
    const auto withA = LevelZeroEcc(data);
    data[free] = 0, data[free + 1] = 1;
    const auto withB = LevelZeroEcc(data);
    std::array<std::int64_t, 2> ea, eb, target;
    for (std::size_t i = 0; i < 2; ++i) {
      ea[i] = reduce(withA[i] - base[i]);
      eb[i] = reduce(withB[i] - base[i]);
      target[i] = reduce(value - base[i]);
    }
    const std::int64_t det = reduce(ea[0] * eb[1] - eb[0] * ea[1]);
    if (det == 0) continue;
    const std::int64_t x = reduce(target[0] * eb[1] - eb[0] * target[1]) * inverse(det) % kModulus;
    const std::int64_t y = reduce(ea[0] * target[1] - target[0] * ea[1]) * inverse(det) % kModulus;
    if (x >= 900 || y >= 900) continue;
    data[free] = static_cast<std::uint16_t>(x), data[free + 1] = static_cast<std::uint16_t>(y);
    const auto words = LevelZeroEcc(data);
    return words[0] == value && words[1] == value;
  }
  return false;
}

// 928 opens a macro control block, which a symbol holds once; the two error-correction codewords make up
// the other two copies. In a two-column symbol both sit in the last row; the data puts 928 in a row of the
// same cluster, and two free file id codewords are solved for so that both error-correction codewords are
// 928.
TEST(Pdf417Table, MacroControlBlockReadsBackInEveryCluster) {
  for (int cluster = 0; cluster < 3; ++cluster) {
    SCOPED_TRACE("cluster " + std::to_string(cluster));
    // Text "AB" t times, 928 with segment index 11, file id a b and e fillers, terminator.
    int texts = 0, fillers = 0;
    for (int t = 1; t < 7 && texts == 0; ++t) {
      for (int e = 1; e < 7; ++e) {
        const int total = t + e + 9;  // descriptor, t, 928 0 111, a b, e fillers, 922, two ecc
        const int rows = total / 2;
        if (total % 2 == 0 && rows >= kMinRows && (1 + t) / 2 % 3 == cluster && (rows - 1) % 3 == cluster) {
          texts = t, fillers = e;
          break;
        }
      }
    }
    ASSERT_GT(texts, 0);
    std::vector<std::uint16_t> data(static_cast<std::size_t>(texts), 1);
    const std::size_t free = data.size() + 3;
    data.insert(data.end(), {928, 0, 111, 0, 0});
    data.insert(data.end(), static_cast<std::size_t>(fillers), 7);
    data.push_back(922);
    ASSERT_TRUE(SolveEccTo(data, free, free + 2, 928));
    const Pdf417Symbol symbol = AssembleSymbol(data, {2, 0});
    ASSERT_EQ(symbol.status, Pdf417Status::Ok);
    ASSERT_EQ(symbol.symbolRows * 2, static_cast<int>(data.size()) + 3);
    const ZXing::Result result = Read(symbol);
    if (!result.isValid()) {
      ADD_FAILURE() << "not read: " << ToString(result.error());
      continue;
    }
    std::string text;
    for (int t = 0; t < texts; ++t) text += "AB";
    EXPECT_EQ(std::string(result.bytes().begin(), result.bytes().end()), text);
    EXPECT_EQ(result.sequenceIndex(), 11);
  }
}

// The values the decoder refuses in data (903 to 912, 914 to 920) and 921, which only the first data
// codeword may hold, appear only as the two error-correction codewords of a two-column symbol, both in its
// last row: one byte group (924) with two free codewords solved for, padded to fill the rows. A wrong cell
// makes two wrong codewords, which level 0 cannot repair: the decoder refuses the symbol, or a miscorrection
// changes a third codeword, most of which (descriptor, latch, group) the decoder cannot read past unchanged.
// Weaker than three copies: a cell wrong in a way the decoder takes for an erasure would be repaired.
TEST(Pdf417Table, ReservedValuesAsErrorCorrectionReadBack) {
  for (int value = 903; value <= 921; ++value) {
    if (value == 913) continue;         // read back in data
    for (const int rows : {5, 6, 7}) {  // the last row in cluster 1, 2, 0
      SCOPED_TRACE(std::to_string(value) + " rows " + std::to_string(rows));
      std::vector<std::uint16_t> data = {924, 100, 0, 0, 200, 300};
      data.resize(static_cast<std::size_t>(2 * rows - 3), 900);
      ASSERT_TRUE(SolveEccTo(data, 2, 1, value));
      const Pdf417Symbol symbol = AssembleSymbol(data, {2, 0});
      ASSERT_EQ(symbol.symbolRows, rows);
      EXPECT_EQ(ReadBytes(symbol), BytesOfGroups({data.begin() + 1, data.begin() + 6}));
    }
  }
}
}  // namespace
}  // namespace corvane
