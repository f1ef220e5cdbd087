#include "barcode/gs1/Gs1ElementStrings.h"

#include <gtest/gtest.h>

#include <string>

#include "barcode/TBarcodeUtil.h"

namespace corvane {
namespace {

TEST(Gs1ElementStrings, BracketsGoAndSeparatorsEndVariableLengthData) {
  struct Case {
    const char* bracketed;
    std::string content;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const Case cases[] = {
      {"(01)09501101530003", "0109501101530003"},
      // Fixed-length (01) and (17) need no separator; variable (10) and (21) do, unless last.
      {"(01)09501101530003(10)ABC123(17)260630", "0109501101530003" "10ABC123\x1D" "17260630"},
      {"(10)A1(21)XYZ", "10A1\x1D" "21XYZ"},
      {"(00)106141411234567897", "00106141411234567897"},
      {"(3103)000125(400)PO-7", "3103000125400PO-7"},
      {"(8017)123456789012345675", "8017123456789012345675"},
      // The whole 4-digit AI of a family whose last digit counts decimals.
      {"(3105)123456(3929)12(3940)0050", "3105123456" "3929" "12\x1D" "39400050"},
      // A month without its day where GS1 allows it, and 29 February of a leap year.
      {"(15)260200(17)280229", "15260200" "17280229"},
      // The GTIN of (8006) with its check digit, piece 01 of 02; (253) with and without its serial part.
      {"(8006)195123456789080102(253)4012345000009", "8006195123456789080102\x1D" "2534012345000009"},
      {"(253)4012345000009ABC", "2534012345000009ABC"},
      // At the AIs' maximum lengths, and past the 48 characters of one GS1-128 symbol (the symbology's matter).
      {"(10)ABCDEFGHIJKLMNOPQRST(21)ABCDEFGHIJKLMNOPQRST(22)XY",
       "10ABCDEFGHIJKLMNOPQRST\x1D" "21ABCDEFGHIJKLMNOPQRST\x1D" "22XY"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bracketed);
    const Gs1Content r = Gs1FromBracketed(c.bracketed);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.content, c.content);
  }
}

TEST(Gs1ElementStrings, RefusalsSayWhatIsWrongAndWhere) {
  struct Case {
    const char* bracketed;
    std::size_t offset;
    const char* message;
  };
  // A table in its standard shape, kept as it is laid out.
  // clang-format off
  const Case cases[] = {
      {"0109501101530003", 0, "begin with an AI in brackets"},
      {"(01)09501101530004", 17, "AI (01): the check digit of 0950110153000 is 3, not 4"},
      {"(00)106141411234567890", 21, "AI (00): the check digit of 10614141123456789 is 7, not 0"},
      {"(01)0950110153000", 4, "AI (01) takes exactly 14 digits, not 13"},
      {"(01)0950110153000X", 17, "takes digits only"},
      {"(10)" "ABCDEFGHIJKLMNOPQRSTU", 4, "AI (10) takes up to 20 characters, not 21"},
      {"(10)AB\xC3\xA9", 6, "takes letters, digits"},
      {"(23)1", 1, "AI (23) is not one this builder knows"},
      {"(1x)1", 1, "an AI is 2 to 4 digits"},
      {"(01", 0, "never closed"},
      // No data, before another AI or at the end.
      {"(10)", 4, "AI (10) has no data: it takes up to 20 characters"},
      {"(10)(21)X", 4, "AI (10) has no data"},
      {"(421)250", 5, "AI (421) takes 3 digits and then 1 to 9 characters, not 3"},
      // The family's AI without its decimals digit, or with one past the family.
      {"(310)123456", 1, "AI (310) is incomplete: its fourth digit is part of the AI and gives the decimals, "
                         "as in (3100) to (3105)"},
      {"(3106)123456", 1, "AI (3106) does not exist: the AIs of this family are (3100) to (3105)"},
      {"(3944)1234", 1, "AI (3944) does not exist: the AIs of this family are (3940) to (3943)"},
      // Check digits of the keys inside longer data.
      {"(8006)195123456789070102", 19, "AI (8006): the check digit of 1951234567890 is 8, not 7"},
      {"(8006)195123456789080302", 20, "AI (8006): piece 03 of a total of 02"},
      {"(8006)195123456789080000", 20, "piece 00 of a total of 00"},
      {"(414)4012345000008", 17, "AI (414): the check digit of 401234500000 is 9, not 8"},
      {"(8018)123456789012345674", 23, "AI (8018): the check digit"},
      {"(253)4012345000008", 17, "AI (253): the check digit"},
      // Dates YYMMDD.
      {"(17)261332", 6, "AI (17): 261332 is no date YYMMDD: there is no month 13"},
      {"(11)260230", 8, "AI (11): 260230 is no date YYMMDD: month 02 of year 26 has 28 days"},
      {"(15)270229", 8, "month 02 of year 27 has 28 days"},
      {"(13)260431", 8, "month 04 of year 26 has 30 days"},
      {"(12)260000", 6, "there is no month 00"},
      {"(7006)260300", 10, "AI (7006): 260300 is no date YYMMDD: day 00 (a month without its day) is allowed "
                           "only in (11), (12), (13), (15), (16) and (17)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bracketed);
    const Gs1Content r = Gs1FromBracketed(c.bracketed);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
  }
}

TEST(Gs1ElementStrings, CheckDigitOverKnownKeys) {
  EXPECT_EQ(Gs1CheckDigit("0950110153000"), 3);      // GTIN-14 09501101530003
  EXPECT_EQ(Gs1CheckDigit("400638133393"), 1);       // EAN-13 4006381333931
  EXPECT_EQ(Gs1CheckDigit("9638507"), 4);            // EAN-8 96385074
  EXPECT_EQ(Gs1CheckDigit("10614141123456789"), 7);  // SSCC 106141411234567897
}

TEST(Gs1ElementStrings, TheBuilderTakesTheContent) {
  const Gs1Content r = Gs1FromBracketed("(01)09501101530003(10)ABC123(17)260630");
  ASSERT_TRUE(r.ok);
  const Value symbol = TBarcodeUtil::New()->Crear(Value(r.content), Value("GS1-128"));
  ASSERT_TRUE(symbol.IsHash());
  EXPECT_FALSE(symbol.HashRef()->Has("error"));
}

}  // namespace
}  // namespace corvane
