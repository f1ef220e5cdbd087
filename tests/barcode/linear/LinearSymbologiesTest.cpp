// Golden tests of the EAN and Code 128 stages: tables, check digits, symbol
// values and module strings.
#include "barcode/linear/LinearSymbologies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(EanNumberSets, CellsMatchThePrintedTable) {
  EXPECT_EQ(kEanNumberSets[0].setA, "0001101");
  EXPECT_EQ(kEanNumberSets[9].setB, "0010111");
  EXPECT_EQ(kEanNumberSets[5].setC, "1001110");
  EXPECT_EQ(kEan13LeadingDigitParity[0], "AAAAAA");
  EXPECT_EQ(kEan13LeadingDigitParity[5], "ABBAAB");
}

TEST(EanNumberSets, SetsAreRelatedByComplementAndMirror) {
  for (const EanNumberSetRow& row : kEanNumberSets) {
    std::string complementOfA(row.setA);
    for (char& c : complementOfA) c = c == '1' ? '0' : '1';
    EXPECT_EQ(complementOfA, row.setC);
    EXPECT_EQ(std::string(row.setC.rbegin(), row.setC.rend()), row.setB);
  }
}

TEST(EanCheckDigit, KnownNumbers) {
  EXPECT_EQ(Ean13CheckDigit("123456789012"), 8);
  EXPECT_EQ(Ean13CheckDigit("400638133393"), 1);
  EXPECT_EQ(Ean13CheckDigit("590123412345"), 7);
  EXPECT_EQ(Ean13CheckDigit("000000000000"), 0);
  EXPECT_EQ(Ean13CheckDigit("4006381333939"), 1) << "only the first 12 digits count";
  EXPECT_EQ(Ean8CheckDigit("1234567"), 0);
  EXPECT_EQ(Ean8CheckDigit("9638507"), 4);
  EXPECT_EQ(Ean8CheckDigit("5512345"), 7);
}

TEST(EanBits, GoldenModuleStrings) {
  EXPECT_EQ(Ean13Bits("1234567890128"),
            "10100100110111101001110101100010000101001000101010100100011101001110010110011011011"
            "001001000101");
  EXPECT_EQ(Ean8Bits("12345670"), "1010011001001001101111010100011010101001110101000010001001110010101");
  EXPECT_EQ(Ean13Bits("4006381333931").size(), 95u);
  EXPECT_EQ(Ean8Bits("96385074").size(), 67u);
}

TEST(Code128Patterns, CellsMatchThePrintedTable) {
  EXPECT_EQ(kCode128Patterns[0], "212222");
  EXPECT_EQ(kCode128Patterns[33], "111323");
  EXPECT_EQ(kCode128Patterns[99], "113141");
  EXPECT_EQ(kCode128Patterns[102], "411131");
  EXPECT_EQ(kCode128Patterns[104], "211214");
  EXPECT_EQ(kCode128Patterns[105], "211232");
  EXPECT_EQ(kCode128Patterns[106], "2331112");
}

// Every symbol character spans 11 modules (Stop 13), has an even number of
// bar modules, and no two characters share a pattern.
TEST(Code128Patterns, TableInvariants) {
  std::set<std::string_view> distinct;
  for (std::size_t value = 0; value < kCode128Patterns.size(); ++value) {
    SCOPED_TRACE(value);
    const std::string_view widths = kCode128Patterns[value];
    int modules = 0;
    int barModules = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      modules += widths[i] - '0';
      if (i % 2 == 0) barModules += widths[i] - '0';
    }
    EXPECT_EQ(modules, value == 106 ? 13 : 11);
    EXPECT_EQ(barModules % 2, 0);
    distinct.insert(widths);
  }
  EXPECT_EQ(distinct.size(), kCode128Patterns.size());
}

TEST(Code128, PatternBitsAlternatesBarsAndSpaces) {
  EXPECT_EQ(PatternBits("2331112"), "1100011101011");
  EXPECT_EQ(PatternBits("212222"), "11011001100");
  EXPECT_EQ(PatternBits(""), "");
}

TEST(Code128, DigitRunCountsFromAOneBasedPosition) {
  EXPECT_EQ(DigitRun("AB123x", 3), 3u);
  EXPECT_EQ(DigitRun("AB123x", 4), 2u);
  EXPECT_EQ(DigitRun("AB123x", 1), 0u);
  EXPECT_EQ(DigitRun("AB123x", 6), 0u);
  EXPECT_EQ(DigitRun("AB123x", 7), 0u);
  EXPECT_EQ(DigitRun("AB123x", 0), 0u);
  EXPECT_EQ(DigitRun("", 1), 0u);
}

TEST(Code128, SymbolValues) {
  struct Case {
    std::string text;
    bool gs1;
    std::vector<int> values;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const std::vector<Case> cases = {
      // Plain code set B; a run of 3 digits does not justify code set C.
      {"Code 128", false, {104, 35, 79, 68, 69, 0, 17, 18, 24, 64, 106}},
      {"123", false, {104, 17, 18, 19, 8, 106}},
      // Starts in C, leaves it for a single trailing digit.
      {"12345", false, {105, 12, 34, 100, 21, 54, 106}},
      {"1234", false, {105, 12, 34, 82, 106}},
      // Odd run inside B: one digit in B, then Code C.
      {"AB12345", false, {104, 33, 34, 17, 99, 23, 45, 7, 106}},
      // Even run inside B: Code C at once, back to B for a letter.
      {"A1234B", false, {104, 33, 99, 12, 34, 100, 34, 78, 106}},
      {"X12345678", false, {104, 56, 99, 12, 34, 56, 78, 42, 106}},
      {"12345678X", false, {105, 12, 34, 56, 78, 100, 56, 59, 106}},
      // C, then B for one letter, then C again.
      {"1234a5678", false, {105, 12, 34, 100, 65, 99, 56, 78, 62, 106}},
      // GS1: FNC1 after the start, group separators as FNC1 in either code set.
      {"0109501101530003", true, {105, 102, 1, 9, 50, 11, 1, 53, 0, 3, 71, 106}},
      {"0109501101530003\x1d" "10AB12", true,
       {105, 102, 1, 9, 50, 11, 1, 53, 0, 3, 102, 10, 100, 33, 34, 17, 18, 38, 106}},
      {"10AB\x1d" "2112345", true, {104, 102, 17, 16, 33, 34, 102, 18, 99, 11, 23, 45, 60, 106}},
      // Bytes that code sets B and C cannot carry.
      {"A\x1d" "B", false, {}},
      {"A\x7f", false, {}},
      {"A\x7f", true, {}},
      {"12\n34", true, {}},
      {"\xc3\xa9", false, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" gs1=" << c.gs1);
    EXPECT_EQ(Code128Values(c.text, c.gs1), c.values);
  }
}

TEST(Code128, BitsConcatenatePatterns) {
  EXPECT_EQ(Code128Bits("Code 128", false).size(), 123u);
  EXPECT_EQ(Code128Bits("0109501101530003", true).size(), 134u);
  EXPECT_EQ(Code128Bits("12345", false),
            "11010011100"
            "10110011100"
            "10001011000"
            "10111101110"
            "11011100100"
            "11101011000"
            "1100011101011");
  EXPECT_EQ(Code128Bits("A\x7f", false), "");
}

TEST(Code128, LongContentGrowsElevenModulesPerValue) {
  const std::string text(10000, 'x');
  EXPECT_EQ(Code128Bits(text, false).size(), (10000u + 3u) * 11u + 2u);
}

}  // namespace
}  // namespace corvane
