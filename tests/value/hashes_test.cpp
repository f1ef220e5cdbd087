// The ordered hash, the forgiving key lookup and the two merges.
#include <gtest/gtest.h>

#include "value/Value.h"

namespace corvane {
namespace {

std::vector<std::string> Keys(const Value& hash) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : *hash.HashRef()) keys.push_back(k);
  return keys;
}

TEST(Hash, KeepsInsertionOrderAndReplacesInPlace) {
  HashPtr h = Hash::Make();
  for (int i = 0; i < 40; ++i) h->Set("k" + std::to_string(39 - i), Value(i));  // crosses the index threshold
  h->Set("k20", Value("x"));
  EXPECT_EQ(h->size(), 40u);
  EXPECT_EQ(h->entries().front().first, "k39");
  EXPECT_EQ(h->Find("k20")->Text(), "x");
  EXPECT_TRUE(h->Erase("k39"));
  EXPECT_EQ(h->entries().front().first, "k38");
  EXPECT_EQ(h->Find("k0")->Number(), 39);
  EXPECT_EQ(h->Find("K0"), nullptr);  // the hash itself compares exactly
}

TEST(HashLookup, ExactFirstThenTrimmedUpperCase) {
  Value vars = Value::NewHash();
  vars.HashRef()->Set("OMEMQUERY.IVA1", Value(21));
  EXPECT_EQ(HashGet(vars, "omemquery.iva1").Number(), 21);
  EXPECT_TRUE(HashHasKey(vars, "  omemquery.iva1 "));

  Value padded = Value::NewHash();
  padded.HashRef()->Set(" OMEMQUERY.IVA1 ", Value(7));
  EXPECT_EQ(HashGet(padded, "omemquery.iva1").Number(), 7);

  Value both = Value::NewHash();
  both.HashRef()->Set("a", Value(1));
  both.HashRef()->Set("A", Value(2));
  EXPECT_EQ(HashGet(both, "A").Number(), 2);    // the exact key wins over an earlier loose match
  EXPECT_EQ(HashGet(both, " A ").Number(), 1);  // no exact key: the first loose match in order

  EXPECT_FALSE(HashHasKey(Value("text"), "a"));
  EXPECT_EQ(HashGet(Value(), "a", Value(5)).Number(), 5);
}

TEST(HashMerge, SecondReplacesExactKeysInPlace) {
  Value a = Value::NewHash();
  a.HashRef()->Set("x", Value(1));
  a.HashRef()->Set("y", Value(2));
  Value b = Value::NewHash();
  b.HashRef()->Set("Y", Value(3));
  b.HashRef()->Set("x", Value(4));
  const Value merged = HashMerge(a, b);
  EXPECT_EQ(Keys(merged), (std::vector<std::string>{"x", "y", "Y"}));
  EXPECT_EQ(HashGet(merged, "x").Number(), 4);
  EXPECT_EQ(a.HashRef()->size(), 2u);  // inputs unchanged
}

TEST(HashMergeVariables, OverridesWinWhateverTheirLetterCase) {
  Value base = Value::NewHash();
  base.HashRef()->Set("A", Value(1));
  base.HashRef()->Set("b", Value(2));
  Value over = Value::NewHash();
  over.HashRef()->Set("B", Value(3));
  const Value merged = HashMergeVariables(base, over);
  EXPECT_EQ(Keys(merged), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(HashGet(merged, "B").Number(), 3);
  EXPECT_EQ(Keys(HashMergeVariables(Value(), over)), (std::vector<std::string>{"B"}));
}

TEST(Sharing, ArraysAndHashesAreSharedNotCopied) {
  Value vars = Value::NewHash();
  Value held = vars;
  vars.HashRef()->Set("late", Value(1));
  EXPECT_TRUE(HashHasKey(held, "late"));
}

TEST(ArgAt, PositionsFromOne) {
  const Value args = Value::NewArray({Value(1), Value()});
  EXPECT_EQ(ArgAt(args, 1, Value(9)).Number(), 1);
  EXPECT_TRUE(ArgAt(args, 2, Value(9)).IsNil());  // a present nil stays nil
  EXPECT_EQ(ArgAt(args, 3, Value(9)).Number(), 9);
  EXPECT_EQ(ArgAt(args, 0, Value(9)).Number(), 9);
  EXPECT_EQ(ArgAt(Value("x"), 1, Value(9)).Number(), 9);
}

TEST(StartsEndsWith, ByteExact) {
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_TRUE(StartsWith("abc", "ab"));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_TRUE(EndsWith("abc", "bc"));
  EXPECT_FALSE(EndsWith("c", "bc"));
}

}  // namespace
}  // namespace corvane
