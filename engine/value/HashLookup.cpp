// Positional and keyed access with the engine's forgiving key match, and the two hash merges.
#include "value/Value.h"

#include <array>
#include <unordered_set>

namespace corvane {

const Value* ArgAtPtr(const Array& array, std::size_t position) {
  if (position < 1 || position > array.size()) return nullptr;
  return &array[position - 1];
}

Value ArgAt(const Value& array, std::size_t position, const Value& fallback) {
  const Array* elements = array.IfArray();
  if (elements == nullptr) return fallback;
  const Value* found = ArgAtPtr(*elements, position);
  return found ? *found : fallback;
}

// The exact key wins; otherwise the first key in insertion order that matches once both sides are trimmed
// and upper-cased, so report fields written in any letter case still resolve.
const Value* HashLookup(const Hash& hash, std::string_view key) {
  if (const Value* exact = hash.Find(key)) return exact;
  return HashFindIgnoringCase(hash, key);
}

// Names of report fields are short: they are normalised on the stack, so a lookup in the wrong letter case
// costs no allocation. Only an unusually long name is normalised on the heap.
const Value* HashFindIgnoringCase(const Hash& hash, std::string_view key) {
  const std::string_view trimmed = TrimView(key);
  constexpr std::size_t kStackName = 256;
  if (trimmed.size() > kStackName) return HashFindNormalised(hash, UpperAscii(trimmed));
  std::array<char, kStackName> buffer;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    buffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return HashFindNormalised(hash, std::string_view(buffer.data(), trimmed.size()));
}

const Value* HashFindNormalised(const Hash& hash, std::string_view normalisedKey) {
  const std::size_t position = hash.PositionNormalised(normalisedKey);
  return position == Hash::npos ? nullptr : &hash.entries()[position].second;
}

bool HashHasKey(const Value& hash, std::string_view key) {
  const Hash* h = hash.IfHash();
  return h != nullptr && HashLookup(*h, key) != nullptr;
}

Value HashGet(const Value& hash, std::string_view key, const Value& fallback) {
  const Hash* h = hash.IfHash();
  if (h == nullptr) return fallback;
  const Value* found = HashLookup(*h, key);
  return found ? *found : fallback;
}

Value HashMerge(const Value& first, const Value& second) {
  HashPtr merged = Hash::Make();
  if (const Hash* a = first.IfHash()) {
    for (const auto& [k, v] : *a) merged->Set(k, v);
  }
  if (const Hash* b = second.IfHash()) {
    for (const auto& [k, v] : *b) merged->Set(k, v);
  }
  return Value(merged);
}

// The overriding variables win whatever the letter case and outer blanks of their names: base entries that
// an override names are dropped rather than kept beside it.
Value HashMergeVariables(const Value& base, const Value& overriding) {
  std::unordered_set<std::string> overridden;
  const Hash* over = overriding.IfHash();
  if (over != nullptr) {
    for (const auto& [k, v] : *over) overridden.insert(UpperAscii(TrimView(k)));
  }
  HashPtr merged = Hash::Make();
  if (const Hash* b = base.IfHash()) {
    for (const auto& [k, v] : *b) {
      if (!overridden.contains(UpperAscii(TrimView(k)))) merged->Set(k, v);
    }
  }
  if (over != nullptr) {
    for (const auto& [k, v] : *over) merged->Set(k, v);
  }
  return Value(merged);
}

}  // namespace corvane
