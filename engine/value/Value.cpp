// Value construction, the ordered hash and the byte-text helpers.
#include "value/Value.h"

#include <algorithm>

namespace corvane {

Value Value::NewArray(Array elements) { return Value(std::make_shared<Array>(std::move(elements))); }
Value Value::NewHash() { return Value(Hash::Make()); }

Hash* Value::IfHash() const {
  const auto* p = std::get_if<HashPtr>(&v_);
  return p ? p->get() : nullptr;
}

Array* Value::IfArray() const {
  const auto* p = std::get_if<ArrayPtr>(&v_);
  return p ? p->get() : nullptr;
}

// ---- Hash ----------------------------------------------------------------------------------------------------

const Value* Hash::Find(std::string_view key) const {
  if (!index_.empty()) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  for (const auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

Value* Hash::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Hash*>(this)->Find(key));
}

Value& Hash::Set(std::string_view key, Value value) {
  if (Value* existing = Find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries_.emplace_back(std::string(key), std::move(value));
  if (!index_.empty()) {
    index_.emplace(entries_.back().first, entries_.size() - 1);
  } else if (entries_.size() > kIndexThreshold) {
    BuildIndex();
  }
  return entries_.back().second;
}

bool Hash::Erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  index_.clear();
  if (entries_.size() > kIndexThreshold) BuildIndex();
  return true;
}

void Hash::Clear() {
  entries_.clear();
  index_.clear();
}

void Hash::BuildIndex() {
  index_.clear();
  index_.reserve(entries_.size() * 2);
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

// ---- Byte texts ----------------------------------------------------------------------------------------------

bool IsTrimSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

static char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
static char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Trimming removes the whole trim set at the start but only spaces at the end: trailing tabs, carriage
// returns and line feeds are kept, as report texts rely on them.
std::string_view TrimView(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsTrimSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  std::size_t end = text.size();
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsTrimSpace(static_cast<unsigned char>(c)); });
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EqualsTrimUpper(std::string_view key, std::string_view normalisedKey) {
  std::string_view trimmed = TrimView(key);
  if (trimmed.size() != normalisedKey.size()) return false;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (UpperChar(trimmed[i]) != normalisedKey[i]) return false;
  }
  return true;
}

// ---- Emptiness and kinds ---------------------------------------------------------------------------------------

bool IsEmptyValue(const Value& value) {
  switch (value.kind()) {
    case Kind::Nil: return true;
    case Kind::Logical: return !value.Logical();
    case Kind::Number: return value.Number() == 0.0;
    case Kind::Text: return IsBlank(value.Text());
    case Kind::Date: return value.Date().Empty();
    case Kind::Timestamp: return value.Timestamp().Empty();
    case Kind::Array: return value.ArrayRef()->empty();
    case Kind::Hash: return value.HashRef()->empty();
    case Kind::Object: return false;
  }
  return false;
}

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Nil: return "nil";
    case Kind::Logical: return "logical";
    case Kind::Number: return "number";
    case Kind::Text: return "text";
    case Kind::Date: return "date";
    case Kind::Timestamp: return "timestamp";
    case Kind::Array: return "array";
    case Kind::Hash: return "hash";
    case Kind::Object: return "object";
  }
  return "nil";
}

}  // namespace corvane
