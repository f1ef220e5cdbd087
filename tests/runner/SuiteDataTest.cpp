// The acceptance suite's fixed data: the base hash, the project directory, and the test data file that
// check 71 loads (the tests run from the repository root, as the runner does).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AcceptanceSuite.h"
#include "platform/PathSeparator.h"

namespace corvane {
namespace {

// Well-formed UTF-8: each lead byte followed by its count of continuation bytes (overlong forms and
// surrogates are not told apart; the data file only needs one plainly invalid byte).
bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80)
      length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(SuiteData, BaseHashEntriesInOrder) {
  const Value base = SuiteBaseHash();
  ASSERT_TRUE(base.IsHash());
  std::vector<std::string> keys;
  for (const auto& [key, value] : *base.HashRef()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "NUM_CLIENTES",
      "NUM_NEGATIVO",
      "CODIGO_A",
      "CLIENTE",
      "CLIENTE_ESPACIOS",
      "TEXTO_VESMORA",
      "VAR.ISNULO",
      "VAR.CLIENTE_PREGUNTADO",
      "TOTAL",
      "FECHA",
      "OMEM_PUBLICAS.EMAIL",
      "OMEM_PUBLICAS.RSOCIAL",
      "OMEM_PUBLICAS.CIF",
      "OMEM_PUBLICAS.DIRECCION",
      "OMEM_PUBLICAS.POBLACION",
      "OMEM_PUBLICAS.CPOSTAL",
      "OMEM_PUBLICAS.PROVINCIA",
      "OMEMQUERY.SERIEALB",
      "OMEMQUERY.NUMALB",
  };
  EXPECT_EQ(keys, expected);
  const Value* total = base.HashRef()->Find("TOTAL");
  ASSERT_NE(total, nullptr);
  ASSERT_TRUE(total->IsNumber());
  EXPECT_EQ(total->Number(), 1234.56);
  EXPECT_EQ(total->Decimals(), 2);
  EXPECT_EQ(ValorAString(*total), "1234.56");
}

TEST(SuiteData, ProjectDirectoryLeadsToTheDataFile) {
  const std::string sep(1, kPathSeparator);
  const std::string project = SuiteProjectDirectory();
  EXPECT_EQ(project, "tools" + sep + "corvane" + sep + "tests" + sep + "cache" + sep);
  // The formula of check 71 drops the last six characters of the project directory.
  EXPECT_EQ(project.substr(0, project.size() - 6) + "IBANfras.txt", SuiteDataFilePath());
}

TEST(SuiteData, DataFileHasCrlfLinesAndBytesThatAreNotUtf8) {
  const std::string content = ReadWholeFile(SuiteDataFilePath());
  ASSERT_FALSE(content.empty()) << "missing " << SuiteDataFilePath() << " (run from the repository root)";
  EXPECT_GE(std::count(content.begin(), content.end(), '\n'), 3);
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n') {
      SCOPED_TRACE(i);
      ASSERT_GT(i, 0U);
      EXPECT_EQ(content[i - 1], '\r');
    }
  }
  ASSERT_TRUE(
      IsValidUtf8("Panader\xC3\xAD"
                  "a"))
      << "the validator itself";
  EXPECT_FALSE(IsValidUtf8(content));
}

TEST(SuiteData, ReadWholeFileOfNoRegularFileIsEmpty) {
  EXPECT_EQ(ReadWholeFile("fichero_que_no_existe.txt"), "");
  EXPECT_EQ(ReadWholeFile("tools"), "");  // a directory
  EXPECT_EQ(ReadWholeFile(""), "");
}

}  // namespace
}  // namespace corvane
