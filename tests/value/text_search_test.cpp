// The text search every library function uses answers what the plain search answers, in time linear in both
// lengths.
#include "value/TextSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace corvane {
namespace {

// Texts over a two-letter alphabet make partial matches (the plain search's slow case) common.
std::string RandomText(std::mt19937& random, std::size_t maxSize) {
  std::uniform_int_distribution<std::size_t> size(0, maxSize);
  std::uniform_int_distribution<int> letter(0, 1);
  std::string text(size(random), 'a');
  for (char& c : text) c = letter(random) != 0 ? 'b' : 'a';
  return text;
}

TEST(TextSearch, AnswersAsThePlainSearch) {
  constexpr unsigned kSeed = 20261218;
  std::mt19937 random(kSeed);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, 40);
    const std::string sought = RandomText(random, 6);
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size() + 1)(random);
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", round " + std::to_string(round) + ": [" + sought + "] in [" +
                 text + "] from " + std::to_string(from));
    ASSERT_EQ(FindText(text, sought, from), std::string_view(text).find(sought, from));
    ASSERT_EQ(FindLastText(text, sought), std::string_view(text).rfind(sought));
  }
}

// A 64 KB text ending in "1" sought in 16 MB of blanks ending in "1": the plain search compares about 10^12
// bytes; this one, a few times 16 MB.
TEST(TextSearch, LongPartialMatchesStayLinear) {
  std::string text(16'000'000, ' ');
  text.back() = '1';
  std::string sought(64'000, ' ');
  sought.back() = '1';
  EXPECT_EQ(FindText(text, sought), text.size() - sought.size());
  EXPECT_EQ(FindLastText(text, sought), text.size() - sought.size());
}

}  // namespace
}  // namespace corvane
