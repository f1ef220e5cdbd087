// Value construction, the ordered hash and the byte-text helpers.
#include "value/Value.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace corvane {

Value Value::NewArray() { return Value(std::make_shared<Array>()); }
Value Value::NewArray(Array elements) { return Value(std::make_shared<Array>(std::move(elements))); }
Value Value::NewHash() { return Value(Hash::Make()); }

// ---- Array ---------------------------------------------------------------------------------------------------

Array::Array(std::initializer_list<Value> elements) : items_(elements) {}
Array::Array(std::vector<Value> elements) : items_(std::move(elements)) {}

Array::Array(Array&& other) noexcept : items_(std::move(other.items_)) {
  other.items_.clear();
  other.NoteChange();
}

Array& Array::operator=(const Array& other) {
  if (this != &other) {
    items_ = other.items_;
    NoteChange();
  }
  return *this;
}

Array& Array::operator=(Array&& other) noexcept {
  if (this != &other) {
    items_ = std::move(other.items_);
    other.items_.clear();
    other.NoteChange();
    NoteChange();
  }
  return *this;
}

void Array::push_back(const Value& value) {
  NoteAppend();
  items_.push_back(value);
}
void Array::push_back(Value&& value) {
  NoteAppend();
  items_.push_back(std::move(value));
}

void Array::Set(std::size_t i, Value value) {
  NoteChange();
  items_[i] = std::move(value);
}
Value& Array::MutableAt(std::size_t i) {
  NoteChange();
  return items_[i];
}
Array::iterator Array::insert(const_iterator position, const Value& value) {
  NoteChange();
  return items_.insert(position, value);
}
Array::iterator Array::erase(const_iterator position) {
  NoteChange();
  return items_.erase(position);
}
Array::iterator Array::erase(const_iterator first, const_iterator last) {
  NoteChange();
  return items_.erase(first, last);
}
void Array::pop_back() {
  NoteChange();
  items_.pop_back();
}
void Array::clear() {
  NoteChange();
  items_.clear();
}
void Array::resize(std::size_t n) {
  NoteChange();
  items_.resize(n);
}

// ---- Key-miss recorders --------------------------------------------------------------------------------------

namespace {
// The innermost recorder of this thread; each links to the one it was opened inside.
thread_local KeyMissRecorder* tInnermostRecorder = nullptr;
}  // namespace

KeyMissRecorder::KeyMissRecorder(const Hash& hash) : hash_(hash), outer_(tInnermostRecorder) {
  tInnermostRecorder = this;
}

KeyMissRecorder::~KeyMissRecorder() { tInnermostRecorder = outer_; }

void KeyMissRecorder::Note(std::string_view key) {
  if (std::find(missed_.begin(), missed_.end(), key) != missed_.end()) return;
  if (missed_.size() == kMaxKeys) {
    overflowed_ = true;
    return;
  }
  missed_.emplace_back(key);
}

void Hash::NoteMiss(std::string_view key) const {
  for (KeyMissRecorder* recorder = tInnermostRecorder; recorder != nullptr; recorder = recorder->outer_) {
    if (&recorder->hash_ == this) recorder->Note(key);
  }
}

// ---- Hash ----------------------------------------------------------------------------------------------------

// Each step folds eight bytes in with a multiply by an odd constant. The last step reads the last eight
// bytes (overlapping the step before) and shorter texts are read in two overlapping halves, so that no step
// copies a variable number of bytes; the length is folded in first. A final mix spreads the high bits, which
// the multiplies fill best, over the low ones that bucket indexes use.
std::size_t HashText(std::string_view text) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const auto load64 = [](const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  const auto load32 = [](const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return static_cast<std::uint64_t>(word);
  };
  std::uint64_t h = text.size() * kMultiplier;
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  };
  const char* p = text.data();
  const std::size_t size = text.size();
  if (size >= 8) {
    for (std::size_t n = size; n > 8; p += 8, n -= 8) mix(load64(p));
    mix(load64(text.data() + size - 8));
  } else if (size >= 4) {
    mix(load32(p) | (load32(p + size - 4) << 32));
  } else if (size > 0) {
    const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
    mix(byte(0) | (byte(size / 2) << 8) | (byte(size - 1) << 16));
  }
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

// Identities are handed out in blocks per thread, so that making a hash or adding a key costs no atomic
// operation; the blocks come from one process-wide counter, so no two hashes ever share an identity.
std::uint64_t Hash::NewKeysIdentity() {
  constexpr std::uint64_t kBlock = 1u << 16;
  static std::atomic<std::uint64_t> nextBlock{1};
  thread_local std::uint64_t next = 0;
  thread_local std::uint64_t limit = 0;
  if (next == limit) {
    next = nextBlock.fetch_add(1, std::memory_order_relaxed) * kBlock;
    limit = next + kBlock;
  }
  return next++;
}

Hash::Hash(const Hash& other)
    : entries_(other.entries_), index_(other.index_), attachment_(other.attachment_), looseKeys_(other.looseKeys_) {}

Hash::Hash(Hash&& other) noexcept
    : entries_(std::move(other.entries_)),
      index_(std::move(other.index_)),
      attachment_(std::move(other.attachment_)),
      looseKeys_(std::move(other.looseKeys_)) {
  other.Clear();
}

Hash& Hash::operator=(const Hash& other) {
  if (this != &other) {
    NoteChange();
    entries_ = other.entries_;
    index_ = other.index_;
    attachment_ = other.attachment_;
    looseKeys_ = other.looseKeys_;
    keysIdentity_ = NewKeysIdentity();
  }
  return *this;
}

Hash& Hash::operator=(Hash&& other) noexcept {
  if (this != &other) {
    NoteChange();
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    attachment_ = std::move(other.attachment_);
    looseKeys_ = std::move(other.looseKeys_);
    keysIdentity_ = NewKeysIdentity();
    other.Clear();
  }
  return *this;
}

std::size_t Hash::Position(std::string_view key) const {
  if (!index_.empty()) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
  } else {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
  }
  NoteMiss(key);
  return npos;
}

// A small hash is scanned: trimming only shortens a key, so a shorter key never matches and a longer one only
// when it has bytes to trim at its ends, and those two tests pass over almost every key at once. An indexed
// hash answers from the index and its short list of loose keys: the one key equal to the name's normalised
// form, unless a loose key that matches stands earlier.
std::size_t Hash::PositionNormalised(std::string_view normalisedKey) const {
  // Even when a key matches, it is not the name asked for, so recorders hear of the lookup.
  NoteMiss(normalisedKey);
  if (index_.empty()) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const std::string& key = entries_[i].first;
      if (key.size() < normalisedKey.size()) continue;
      if (key.size() > normalisedKey.size() && !IsTrimSpace(static_cast<unsigned char>(key.front())) &&
          key.back() != ' ') {
        continue;
      }
      if (EqualsTrimUpper(key, normalisedKey)) return i;
    }
    return npos;
  }
  const std::size_t equal = Position(normalisedKey);
  for (const std::size_t position : looseKeys_) {
    if (position >= equal) break;
    if (EqualsTrimUpper(entries_[position].first, normalisedKey)) return position;
  }
  return equal;
}

const Value* Hash::Find(std::string_view key) const {
  const std::size_t position = Position(key);
  return position == npos ? nullptr : &entries_[position].second;
}

Value* Hash::Find(std::string_view key) {
  NoteChange();
  return const_cast<Value*>(static_cast<const Hash*>(this)->Find(key));
}

Value& Hash::Set(std::string_view key, Value value) {
  NoteChange();
  if (const std::size_t position = Position(key); position != npos) {
    entries_[position].second = std::move(value);
    return entries_[position].second;
  }
  entries_.emplace_back(std::string(key), std::move(value));
  keysIdentity_ = NewKeysIdentity();
  if (!index_.empty()) {
    index_.emplace(entries_.back().first, entries_.size() - 1);
    if (!IsTrimmedUpper(key)) looseKeys_.push_back(entries_.size() - 1);
  } else if (entries_.size() > kIndexThreshold) {
    BuildIndex();
  }
  return entries_.back().second;
}

bool Hash::Erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  NoteChange();
  entries_.erase(it);
  keysIdentity_ = NewKeysIdentity();
  index_.clear();
  looseKeys_.clear();
  if (entries_.size() > kIndexThreshold) BuildIndex();
  return true;
}

void Hash::KeepFirst(std::size_t count) {
  if (entries_.size() <= count) return;
  NoteChange();
  entries_.resize(count);
  keysIdentity_ = NewKeysIdentity();
  index_.clear();
  looseKeys_.clear();
  if (entries_.size() > kIndexThreshold) BuildIndex();
}

void Hash::Clear() {
  NoteChange();
  entries_.clear();
  index_.clear();
  looseKeys_.clear();
  keysIdentity_ = NewKeysIdentity();
}

void Hash::BuildIndex() {
  index_.clear();
  index_.reserve(entries_.size() * 2);
  looseKeys_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    index_.emplace(entries_[i].first, i);
    if (!IsTrimmedUpper(entries_[i].first)) looseKeys_.push_back(i);
  }
}

// ---- Byte texts ----------------------------------------------------------------------------------------------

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

// Trimming only shortens a key, so a shorter key never matches, and a key of the same length matches only as it
// stands (a trimmed, upper-cased name neither begins with a trim byte nor ends with a space, so a key that
// would lose bytes to trimming differs from it at that byte anyway). Only longer keys need trimming.
bool EqualsTrimUpper(std::string_view key, std::string_view normalisedKey) {
  if (key.size() < normalisedKey.size()) return false;
  if (key.size() > normalisedKey.size()) {
    key = TrimView(key);
    if (key.size() != normalisedKey.size()) return false;
  }
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (UpperChar(key[i]) != normalisedKey[i]) return false;
  }
  return true;
}

bool IsTrimmedUpper(std::string_view text) {
  if (text.empty()) return true;
  if (IsTrimSpace(static_cast<unsigned char>(text.front())) || text.back() == ' ') return false;
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// ---- Emptiness and kinds ---------------------------------------------------------------------------------------

int CompareTextPrefix(std::string_view left, std::string_view right) {
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto l = static_cast<unsigned char>(left[i]);
    const auto r = static_cast<unsigned char>(right[i]);
    if (l != r) return l < r ? -1 : 1;
  }
  return left.size() < right.size() ? -1 : 0;
}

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

// The ranges of the Unicode standard's table of well-formed byte sequences: no overlong forms, no surrogates,
// nothing above U+10FFFF.
std::size_t Utf8CharacterBytes(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (text.size() - i < length) return 1;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 1;
  for (std::size_t k = 2; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace corvane
