// The identity of a hash's keys, which compiled plans use to remember where a name was found, and the
// case-insensitive scan that finds a name written in another letter case or with blanks around it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "value/Value.h"

namespace corvane {
namespace {

TEST(HashKeysIdentity, RenewedExactlyWhenKeysChange) {
  Hash h;
  h.Set("A", Value(1));
  const std::uint64_t initial = h.keysIdentity();
  h.Set("A", Value(2));  // replacing a value keeps the keys
  EXPECT_EQ(h.keysIdentity(), initial);
  *h.Find("A") = Value(3);
  EXPECT_EQ(h.keysIdentity(), initial);

  h.Set("B", Value(1));
  const std::uint64_t afterAppend = h.keysIdentity();
  EXPECT_NE(afterAppend, initial);
  EXPECT_FALSE(h.Erase("missing"));
  EXPECT_EQ(h.keysIdentity(), afterAppend);
  EXPECT_TRUE(h.Erase("A"));
  const std::uint64_t afterErase = h.keysIdentity();
  EXPECT_NE(afterErase, afterAppend);
  h.Clear();
  EXPECT_NE(h.keysIdentity(), afterErase);
  EXPECT_NE(h.keysIdentity(), initial);
}

TEST(HashKeysIdentity, NeverSharedBetweenHashes) {
  Hash a;
  a.Set("K", Value(1));
  Hash copy(a);
  EXPECT_NE(copy.keysIdentity(), a.keysIdentity());
  const std::uint64_t before = a.keysIdentity();
  Hash moved(std::move(a));
  EXPECT_NE(moved.keysIdentity(), before);
  EXPECT_NE(a.keysIdentity(), before);  // NOLINT(bugprone-use-after-move): the moved-from hash is empty
  EXPECT_TRUE(a.empty());               // NOLINT(bugprone-use-after-move)
  Hash assigned;
  assigned = moved;
  EXPECT_NE(assigned.keysIdentity(), moved.keysIdentity());
  EXPECT_EQ(assigned.Find("K")->Number(), 1);
  // A hash made where a freed one lived still gets an identity of its own.
  std::uint64_t freed = 0;
  {
    auto first = Hash::Make();
    freed = first->keysIdentity();
  }
  EXPECT_NE(Hash::Make()->keysIdentity(), freed);
}

TEST(HashFindIgnoringCase, TrimsAndUpperCasesBothSides) {
  struct Case {
    std::string key;     // the key stored in the hash
    std::string lookup;  // the name looked up
    bool found;
  } cases[] = {
      {"OMEMQUERY.IVA", "omemquery.iva", true},
      {"omemquery.iva", "OMEMQUERY.IVA", true},
      {" OMEMQUERY.IVA", "omemquery.iva", true},
      {"\tOMEMQUERY.IVA  ", "omemquery.iva", true},
      {"OMEMQUERY.IVA\t", "omemquery.iva", false},  // a trailing tab is not trimmed
      {"OMEMQUERY.IVA\t", "omemquery.iva\t", true},
      {" ABC", "XABC", false},  // same length, but trimming shortens the key
      {"ABC ", "ABCX", false},
      {"ABC", "  abc ", true},
      {"AB", "abc", false},
      {"ABCD", "abc", false},
      {"", "  ", true},
      {"   ", "", true},
      {"\xC3\xA1", "\xC3\x81", false},                       // only ASCII letters change case
      {std::string(300, 'a'), std::string(300, 'A'), true},  // longer than the stack buffer for the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key [" + c.key + "] lookup [" + c.lookup + "]");
    Hash h;
    h.Set("OTHER", Value(0));
    h.Set(c.key, Value(1));
    EXPECT_EQ(HashFindIgnoringCase(h, c.lookup) != nullptr, c.found);
    EXPECT_EQ(HashLookup(h, c.lookup) != nullptr, c.found);
  }
}

TEST(HashFindIgnoringCase, FirstLooseMatchInInsertionOrder) {
  Hash h;
  for (int i = 0; i < 20; ++i) h.Set("FIELD" + std::to_string(i), Value(i));  // indexed for exact lookups
  h.Set(" total", Value(1));
  h.Set("TOTAL", Value(2));
  EXPECT_EQ(HashFindIgnoringCase(h, "Total")->Number(), 1);
  EXPECT_EQ(HashLookup(h, "TOTAL")->Number(), 2);
  EXPECT_EQ(h.PositionNormalised("TOTAL"), 20u);
  EXPECT_EQ(h.PositionNormalised("MISSING"), Hash::npos);
}

// The first key in insertion order whose trimmed upper-case form is the name's, found the plain way.
const Value* FirstLooseMatch(const Hash& hash, std::string_view name) {
  const std::string normalised = UpperAscii(TrimView(name));
  for (const auto& [key, value] : hash) {
    if (UpperAscii(TrimView(key)) == normalised) return &value;
  }
  return nullptr;
}

// Keys and names from a small alphabet of letters in both cases and trim bytes, so that many keys collide
// loosely; keys are added and erased at random. Texts of at most one byte keep the hash small (scanned), two
// bytes take it back and forth across the size at which it indexes its keys, three keep it indexed.
TEST(HashFindIgnoringCase, AgreesWithAPlainScanUnderAddsAndErases) {
  for (std::uint32_t maxLength : {1u, 2u, 3u}) {
    std::uint32_t seed = 12345 + maxLength;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFu; };
    const std::string alphabet = "aAbB \t";
    const auto randomText = [&] {
      std::string text;
      for (std::uint32_t n = next() % (maxLength + 1); n > 0; --n) text += alphabet[next() % alphabet.size()];
      return text;
    };
    Hash hash;
    int counter = 0;
    for (int step = 0; step < 20000; ++step) {
      const std::string key = randomText();
      if (next() % (maxLength == 2 ? 2 : 3) == 0) {
        (void)hash.Erase(key);
      } else {
        hash.Set(key, Value(counter++));
      }
      const std::string name = randomText();
      SCOPED_TRACE("length " + std::to_string(maxLength) + " step " + std::to_string(step) + " name [" + name + "]");
      ASSERT_EQ(HashFindIgnoringCase(hash, name), FirstLooseMatch(hash, name));
    }
  }
}

}  // namespace
}  // namespace corvane
