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
