// The value model shared by the formula engine, the function library and the barcode builder.
//
// A Value is exactly one of nine kinds: nil, logical, number, text, date, timestamp, array, hash or object.
// Numbers carry a decimal count beside their double value; the count decides how the number is written as
// text, and the engine reads numbers back through that text, so every number is used rounded to its own
// decimal count. Texts are byte strings (they may hold NUL). Arrays and hashes are shared by reference:
// copying a Value that holds one copies the reference, so a caller's later change is seen by every holder.
//
//   Value total = Value::Number(1234.56, 2);
//   HashPtr vars = Hash::Make();
//   vars->Set("TOTAL", total);
//   ValorAString(total);            // "1234.56"
//   HashGet(Value(vars), "total");  // 1234.56, found through the trimmed upper-case fallback
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "value/Calendar.h"

#include "value/Limits.h"

namespace corvane {

enum class Kind : std::uint8_t { Nil, Logical, Number, Text, Date, Timestamp, Array, Hash, Object };

// The hash code of a text for the engine's own tables (hash keys, formula caches): eight bytes per step, as
// field names and formulas are short and looked up for every record. Not for anything an attacker chooses
// to collide, nor stable across versions.
[[nodiscard]] std::size_t HashText(std::string_view text) noexcept;
// HashText as the hasher of the engine's tables keyed by text (hash keys, function names).
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return HashText(text); }
};

class Value;
class Hash;
class Array;
using ArrayPtr = std::shared_ptr<Array>;
using HashPtr = std::shared_ptr<Hash>;

// Base of every object a formula value can hold (the function library, for instance).
class Object {
 public:
  virtual ~Object() = default;
  [[nodiscard]] virtual std::string_view ClassName() const = 0;
};
using ObjectPtr = std::shared_ptr<Object>;

// A compiled form that the maker of a hash attaches beside its entries, so that code which receives the hash
// back can run the compiled form instead of reading the entries key by key (formula plans carry their node
// tree this way). The hash itself never reads it; makers recognise their own form by its dynamic type.
class HashAttachment {
 public:
  virtual ~HashAttachment() = default;
};

// Raised by every change to a hash or array it watches. Code that remembers what it computed from the contents
// of containers it does not own (the running sums over a run's detail records) attaches one to each container it
// read and trusts what it remembered for as long as the flag stays down. A container carries one watcher.
struct ChangeFlag {
  bool raised = false;
  // The one array whose appends leave the flag down: a run's records, which only grow while it is read. Any
  // other watched array that grows has changed.
  const Array* growing = nullptr;
};
using ChangeFlagPtr = std::shared_ptr<ChangeFlag>;

struct NumberValue {
  double value = 0.0;
  int decimals = 0;  // 0 for integers
};

class Value {
 public:
  Value() = default;                                                 // nil
  Value(bool logical) : v_(logical) {}                               // NOLINT(google-explicit-constructor)
  Value(int integer) : v_(NumberValue{double(integer), 0}) {}        // NOLINT
  Value(long long integer) : v_(NumberValue{double(integer), 0}) {}  // NOLINT
  Value(std::string text) : v_(std::move(text)) {}                   // NOLINT
  Value(std::string_view text) : v_(std::string(text)) {}            // NOLINT
  Value(const char* text) : v_(std::string(text)) {}                 // NOLINT
  Value(ArrayPtr array) : v_(std::move(array)) {}                    // NOLINT
  Value(HashPtr hash) : v_(std::move(hash)) {}                       // NOLINT
  Value(ObjectPtr object) : v_(std::move(object)) {}                 // NOLINT
  Value(NumberValue number) : v_(number) {}                          // NOLINT
  Value(DateValue date) : v_(date) {}                                // NOLINT
  Value(TimestampValue stamp) : v_(stamp) {}                         // NOLINT

  [[nodiscard]] static Value Nil() { return {}; }
  // The decimal count is clamped to [0, kMaxDecimals] (value/Limits.h).
  [[nodiscard]] static Value Number(double value, int decimals = 0) {
    return Value(NumberValue{value, decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals});
  }
  [[nodiscard]] static Value Integer(double value) { return Value(NumberValue{value, 0}); }
  [[nodiscard]] static Value NewArray();
  [[nodiscard]] static Value NewArray(Array elements);
  [[nodiscard]] static Value NewHash();

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(v_.index()); }
  [[nodiscard]] bool IsNil() const { return kind() == Kind::Nil; }
  [[nodiscard]] bool IsLogical() const { return kind() == Kind::Logical; }
  [[nodiscard]] bool IsNumber() const { return kind() == Kind::Number; }
  [[nodiscard]] bool IsText() const { return kind() == Kind::Text; }
  [[nodiscard]] bool IsDate() const { return kind() == Kind::Date; }
  [[nodiscard]] bool IsTimestamp() const { return kind() == Kind::Timestamp; }
  [[nodiscard]] bool IsArray() const { return kind() == Kind::Array; }
  [[nodiscard]] bool IsHash() const { return kind() == Kind::Hash; }
  [[nodiscard]] bool IsObject() const { return kind() == Kind::Object; }

  // Accessors: only valid for the matching kind.
  [[nodiscard]] bool Logical() const { return std::get<bool>(v_); }
  [[nodiscard]] const NumberValue& Num() const { return std::get<NumberValue>(v_); }
  // The stored double, unrounded: it may differ in its last places from the number at its decimal count,
  // which is what the engine shows and computes with (NumericReading; hosts read corvane::NumberOf or
  // Result::number()).
  [[nodiscard]] double Number() const { return std::get<NumberValue>(v_).value; }
  [[nodiscard]] int Decimals() const { return std::get<NumberValue>(v_).decimals; }
  [[nodiscard]] const std::string& Text() const { return std::get<std::string>(v_); }
  [[nodiscard]] std::string& MutableText() { return std::get<std::string>(v_); }
  // Makes the value the number in place: a scratch value written on every evaluation skips the temporary a
  // move would go through.
  void SetNumber(NumberValue number) {
    if (auto* held = std::get_if<NumberValue>(&v_)) {
      *held = number;
    } else {
      v_.emplace<NumberValue>(number);
    }
  }
  [[nodiscard]] const DateValue& Date() const { return std::get<DateValue>(v_); }
  [[nodiscard]] const TimestampValue& Timestamp() const { return std::get<TimestampValue>(v_); }
  [[nodiscard]] const ArrayPtr& ArrayRef() const { return std::get<ArrayPtr>(v_); }
  [[nodiscard]] const HashPtr& HashRef() const { return std::get<HashPtr>(v_); }
  [[nodiscard]] const ObjectPtr& ObjectRef() const { return std::get<ObjectPtr>(v_); }

  // Null-safe views: nullptr unless the value is of that kind.
  [[nodiscard]] const std::string* IfText() const { return std::get_if<std::string>(&v_); }
  // Read-only on purpose: a watched hash or array counts any mutable access as a change (see ChangeFlag), so
  // code that means to change one says so through HashRef() or ArrayRef().
  [[nodiscard]] const Hash* IfHash() const {
    const auto* p = std::get_if<HashPtr>(&v_);
    return p ? p->get() : nullptr;
  }
  [[nodiscard]] const Array* IfArray() const {
    const auto* p = std::get_if<ArrayPtr>(&v_);
    return p ? p->get() : nullptr;
  }

 private:
  std::variant<std::monostate, bool, NumberValue, std::string, DateValue, TimestampValue, ArrayPtr, HashPtr, ObjectPtr>
      v_;
};

// An array of values: a vector whose changes can be watched (see ChangeFlag). Reading is free, through const
// accessors only. Every change raises the watcher (MutableAt counts as one even if nothing is written), except
// appending to the array the watcher names as growing.
class Array {
 public:
  using value_type = Value;
  using size_type = std::size_t;
  using iterator = std::vector<Value>::iterator;
  using const_iterator = std::vector<Value>::const_iterator;
  using reference = Value&;
  using const_reference = const Value&;

  Array() = default;
  Array(std::initializer_list<Value> elements);
  Array(std::vector<Value> elements);  // NOLINT(google-explicit-constructor)
  template <typename It>
  Array(It first, It last) : items_(first, last) {}
  Array(const Array& other) : items_(other.items_) {}  // the watcher stays with the original
  Array(Array&& other) noexcept;
  Array& operator=(const Array& other);
  Array& operator=(Array&& other) noexcept;
  ~Array() = default;

  // ---- Reading ----
  [[nodiscard]] std::size_t size() const { return items_.size(); }
  [[nodiscard]] bool empty() const { return items_.empty(); }
  [[nodiscard]] const Value& operator[](std::size_t i) const { return items_[i]; }
  [[nodiscard]] const Value& front() const { return items_.front(); }
  [[nodiscard]] const Value& back() const { return items_.back(); }
  [[nodiscard]] const_iterator begin() const { return items_.begin(); }
  [[nodiscard]] const_iterator end() const { return items_.end(); }
  [[nodiscard]] const_iterator cbegin() const { return items_.cbegin(); }
  [[nodiscard]] const_iterator cend() const { return items_.cend(); }
  [[nodiscard]] const Value* data() const { return items_.data(); }
  [[nodiscard]] const std::vector<Value>& items() const { return items_; }

  // ---- Appending ----
  void push_back(const Value& value);
  void push_back(Value&& value);
  template <typename... Args>
  Value& emplace_back(Args&&... args) {
    NoteAppend();
    return items_.emplace_back(std::forward<Args>(args)...);
  }
  void reserve(std::size_t n) { items_.reserve(n); }
  void shrink_to_fit() { items_.shrink_to_fit(); }

  // ---- Changing in place (raises the watcher) ----
  // Elements are read through the const accessors above, also from a non-const array, so reading never counts
  // as a change; these are the ways to change one.
  void Set(std::size_t i, Value value);
  [[nodiscard]] Value& MutableAt(std::size_t i);
  iterator insert(const_iterator position, const Value& value);
  template <typename It>
  iterator insert(const_iterator position, It first, It last) {
    NoteChange();
    return items_.insert(position, first, last);
  }
  iterator erase(const_iterator position);
  iterator erase(const_iterator first, const_iterator last);
  void pop_back();
  void clear();
  void resize(std::size_t n);

  // ---- Watching ----
  [[nodiscard]] const ChangeFlagPtr& watcher() const { return watcher_; }
  void set_watcher(ChangeFlagPtr flag) const { watcher_ = std::move(flag); }

 private:
  void NoteChange() {
    if (watcher_) watcher_->raised = true;
  }
  void NoteAppend() {
    if (watcher_ && watcher_->growing != this) watcher_->raised = true;
  }

  std::vector<Value> items_;
  mutable ChangeFlagPtr watcher_;  // watching is not a change of the array
};

// A hash keyed by texts, compared exactly, that keeps the order in which keys were first inserted.
// Assigning to an existing key replaces its value in place; assigning to a missing key appends it.
class Hash {
 public:
  using Entry = std::pair<std::string, Value>;

  Hash() = default;
  Hash(const Hash& other);
  Hash(Hash&& other) noexcept;
  Hash& operator=(const Hash& other);
  Hash& operator=(Hash&& other) noexcept;
  ~Hash() = default;

  [[nodiscard]] static HashPtr Make() { return std::make_shared<Hash>(); }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  [[nodiscard]] std::size_t Position(std::string_view key) const;  // exact key only; npos when missing
  [[nodiscard]] const Value* Find(std::string_view key) const;     // exact key only
  [[nodiscard]] Value* Find(std::string_view key);
  [[nodiscard]] bool Has(std::string_view key) const { return Find(key) != nullptr; }
  Value& Set(std::string_view key, Value value);
  bool Erase(std::string_view key);
  void Clear();
  void Reserve(std::size_t entries) { entries_.reserve(entries); }
  // Drops every entry after the first `count`.
  void KeepFirst(std::size_t count);
  // The entries for changing values in place (keys must stay as they are).
  [[nodiscard]] std::vector<Entry>& MutableEntries() {
    NoteChange();
    return entries_;
  }

  // Names this hash's sequence of keys: no other hash of the process ever carries the same identity, and it is
  // renewed whenever a key is added or removed (assigning to an existing key keeps it). A position found by key
  // therefore stays the position of that key for as long as the identity is unchanged, so code that looks the
  // same names up record after record (compiled plans) can remember where each one lives.
  [[nodiscard]] std::uint64_t keysIdentity() const { return keysIdentity_; }

  // The first key in insertion order that equals `normalisedKey` (already trimmed and upper-cased) once trimmed
  // and upper-cased itself; npos when none does.
  [[nodiscard]] std::size_t PositionNormalised(std::string_view normalisedKey) const;
  // Tells key-miss recorders of a lookup by `normalisedKey` that its caller answered from a position remembered
  // from an earlier PositionNormalised, as if it had asked again.
  void NoteRememberedLooseLookup(std::string_view normalisedKey) const { NoteMiss(normalisedKey); }

  // A compiled form attached by the hash's maker; nullptr for a hash nobody compiled.
  [[nodiscard]] const std::shared_ptr<const HashAttachment>& attachment() const { return attachment_; }
  void set_attachment(std::shared_ptr<const HashAttachment> attachment) { attachment_ = std::move(attachment); }

  // The watcher raised by every change of this hash: any Set, Erase or Clear, an assignment, and taking a
  // mutable entry with the non-const Find (see ChangeFlag).
  [[nodiscard]] const ChangeFlagPtr& watcher() const { return watcher_; }
  void set_watcher(ChangeFlagPtr flag) const { watcher_ = std::move(flag); }

 private:
  void NoteChange() {
    if (watcher_) watcher_->raised = true;
  }
  // A lookup that did not find `key` exactly, told to the recorders listening to this hash.
  void NoteMiss(std::string_view key) const;

  using KeyHash = TextHash;
  // Small hashes are searched linearly; the index is built once they grow past this size.
  static constexpr std::size_t kIndexThreshold = 12;
  void BuildIndex();

  static std::uint64_t NewKeysIdentity();

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
  std::shared_ptr<const HashAttachment> attachment_;
  // Kept beside the index: the positions, in order, of the keys that trimming or upper-casing would change.
  // Every other key is its own trimmed upper-case form and can match a name only by being equal to the name's
  // normalised form, which the index finds; so a forgiving lookup checks just these few keys.
  std::vector<std::size_t> looseKeys_;
  std::uint64_t keysIdentity_ = NewKeysIdentity();
  mutable ChangeFlagPtr watcher_;  // watching is not a change of the hash
};

// Records, on this thread and for as long as it lives, the keys that lookups in one hash did not find exactly.
// A computation run inside one read nothing but entries the hash holds under the very names asked for when no
// miss is recorded; then any hash that holds those entries under those names would give it the same answers.
// Recorders nest; each listens to its own hash.
class KeyMissRecorder {
 public:
  explicit KeyMissRecorder(const Hash& hash);
  ~KeyMissRecorder();
  KeyMissRecorder(const KeyMissRecorder&) = delete;
  KeyMissRecorder& operator=(const KeyMissRecorder&) = delete;

  // The distinct keys missed, in the order first missed; at most kMaxKeys of them.
  [[nodiscard]] const std::vector<std::string>& missed() const { return missed_; }
  // More distinct keys were missed than are kept.
  [[nodiscard]] bool overflowed() const { return overflowed_; }
  static constexpr std::size_t kMaxKeys = 16;

 private:
  friend class Hash;
  void Note(std::string_view key);

  const Hash& hash_;
  KeyMissRecorder* outer_;
  std::vector<std::string> missed_;
  bool overflowed_ = false;
};

// ---- Text helpers (bytes; ASCII-only case changes) -------------------------------------------------------
// Space, tab, carriage return, line feed.
[[nodiscard]] inline bool IsTrimSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes taken by the character that starts at byte `i`: one well-formed UTF-8 sequence, or 1 for any other
// byte (a stray continuation byte too), so every text has a definite length and every cut falls on a byte.
[[nodiscard]] std::size_t Utf8CharacterBytes(std::string_view text, std::size_t i);
[[nodiscard]] std::string_view TrimView(std::string_view text);  // leading trim set, trailing spaces only
// Two texts of one length n, with sizeof(Word) <= n <= 2 * sizeof(Word), compared as their first and last
// words (which overlap when n is below twice the word).
template <typename Word>
[[nodiscard]] inline bool SameEnds(std::string_view a, std::string_view b) {
  const std::size_t last = a.size() - sizeof(Word);
  Word a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  std::memcpy(&a0, a.data(), sizeof(Word));
  std::memcpy(&b0, b.data(), sizeof(Word));
  std::memcpy(&a1, a.data() + last, sizeof(Word));
  std::memcpy(&b1, b.data() + last, sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
// `a == b` without a library call up to 16 bytes, the length of most formulas and field names: texts of 8 to
// 16 bytes are compared as two overlapping 8-byte words, of 4 to 7 as two overlapping 4-byte words. Always
// inlined: called out of line it costs about as much as the comparison.
[[nodiscard, gnu::always_inline]] inline bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  if (n < 8) return SameEnds<std::uint32_t>(a, b);
  if (n <= 16) return SameEnds<std::uint64_t>(a, b);
  return a == b;
}
[[nodiscard]] std::string Trim(std::string_view text);
[[nodiscard]] bool IsBlank(std::string_view text);
[[nodiscard]] std::string UpperAscii(std::string_view text);
[[nodiscard]] std::string LowerAscii(std::string_view text);
[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix);
[[nodiscard]] bool EndsWith(std::string_view text, std::string_view suffix);
// The formula language's ordering of texts: the first differing byte decides (unsigned); with none, the left
// text is smaller only when the right one is longer, so "abc" and "ab" count as equal. Answers -1, 0 or 1.
[[nodiscard]] int CompareTextPrefix(std::string_view left, std::string_view right);
// Trimmed and upper-cased equality, without building either text.
[[nodiscard]] bool EqualsTrimUpper(std::string_view key, std::string_view normalisedKey);
// True when trimming and upper-casing would leave the text as it is.
[[nodiscard]] bool IsTrimmedUpper(std::string_view text);

// ---- Text forms --------------------------------------------------------------------------------------------
// The text form: nil "", texts unchanged, numbers through the fixed-point text, true "1", false "", dates
// and timestamps as their trimmed display text, arrays, hashes and objects "".
[[nodiscard]] std::string ValorAString(const Value& value);
// The concatenation form: like the text form, except that logicals give "true" / "false".
[[nodiscard]] std::string ValorATexto(const Value& value);
// The display text used by messages: NIL, .T./.F., right-aligned numbers, MM/DD/YY dates.
[[nodiscard]] std::string DisplayText(const Value& value);
// A number's text form and display text together, its digits written once (what ValorAString and DisplayText
// answer for it).
struct NumberTexts {
  std::string text;
  std::string display;
};
[[nodiscard]] NumberTexts NumberTextAndDisplay(const NumberValue& number);
// The fixed-point text of a number with `decimals` decimals in a field of `width` characters (right-aligned,
// "*" filled on overflow). At most 16 significant digits are shown; rounding is half away from zero.
[[nodiscard]] std::string FixedPointText(double value, int decimals, int width);
// The same without padding: the text as wide as it needs (never overflows).
[[nodiscard]] std::string FixedPointTextTrimmed(double value, int decimals);
// Number of integer positions of the display text of a number.
[[nodiscard]] int DisplayWidth(double value);

// ---- Numbers through their text ----------------------------------------------------------------------------
// True for numbers and for texts made of digits, an optional leading sign, and any "." and ",".
[[nodiscard]] bool EsNumerico(const Value& value);
[[nodiscard]] bool EsNumericoTexto(std::string_view text);
// Reads a text as a number: leading whitespace, an optional sign, digits with at most one ".". The decimal
// count is the number of characters after the first "." of the whole text.
[[nodiscard]] NumberValue ReadNumber(std::string_view text);
// The numeric reading of a value: its text form read as a number. For numbers this takes an exact arithmetic
// route that gives the same result as formatting the text and reading it back, without formatting.
[[nodiscard]] NumberValue NumericReading(const Value& value);
// The route for everything but whole numbers below 10^15 (see NumericReadingOfNumber below).
[[nodiscard]] NumberValue NumericReadingBeyondSmallWholes(const NumberValue& number);
// The same result through the text route; kept as the reference the arithmetic route is tested against.
[[nodiscard]] NumberValue NumericReadingThroughText(const NumberValue& number);
// What `v == std::trunc(v)` answers (infinities are whole, NaN is not), without rounding, which takes a dozen
// instructions on the baseline instruction set: below 2^52 the conversion to a 64-bit integer truncates
// exactly, and from 2^52 on every finite double is whole.
[[nodiscard]] inline bool IsWholeNumber(double v) {
  if (std::fabs(v) < 0x1p52) return static_cast<double>(static_cast<std::int64_t>(v)) == v;
  return !std::isnan(v);
}
// A whole number below 10^15 is written with all its digits and reads back unchanged (a negative zero as 0);
// this is most of what reports hold, so it is read inline.
[[nodiscard]] inline NumberValue NumericReadingOfNumber(const NumberValue& number) {
  const double v = number.value;
  // Below 10^15 the conversion to a 64-bit integer truncates exactly: IsWholeNumber without its range test.
  if (std::fabs(v) < 1e15 && static_cast<double>(static_cast<std::int64_t>(v)) == v) return NumberValue{v + 0.0, 0};
  return NumericReadingBeyondSmallWholes(number);
}
// What std::nearbyint answers in the default rounding mode, for what only matters below 2^52 (larger values
// and NaN come back as they are, as they do from nearbyint): adding 2^52 to a magnitude below it leaves no bits
// under the units, so the sum rounds to a whole number, ties to even, and taking 2^52 away again is exact. It
// saves the library call, which the baseline instruction set cannot inline.
[[nodiscard]] inline double NearbyIntBelow2To52(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;
  return std::copysign((std::fabs(x) + 0x1p52) - 0x1p52, x);
}
// A number result of the engine's own arithmetic: whole results become integers.
[[nodiscard]] inline NumberValue IntegerIfWhole(NumberValue number) {
  if (std::isfinite(number.value) && IsWholeNumber(number.value)) number.decimals = 0;
  return number;
}
[[nodiscard]] inline Value WholeToInteger(NumberValue number) { return Value(IntegerIfWhole(number)); }

// ---- Emptiness -----------------------------------------------------------------------------------------------
// Empty: nil, false, 0, a blank text, an empty date or timestamp, an array or hash without elements.
[[nodiscard]] bool IsEmptyValue(const Value& value);

// ---- Arrays and hashes ---------------------------------------------------------------------------------------
[[nodiscard]] Value ArgAt(const Value& array, std::size_t position, const Value& fallback);
[[nodiscard]] const Value* ArgAtPtr(const Array& array, std::size_t position);
// Exact key first, then the first key (in insertion order) equal after trimming and upper-casing both.
[[nodiscard]] const Value* HashLookup(const Hash& hash, std::string_view key);
// The second step alone: the first key equal to `key` once both are trimmed and upper-cased.
[[nodiscard]] const Value* HashFindIgnoringCase(const Hash& hash, std::string_view key);
// The same for a name that is already trimmed and upper-cased (a compiled form keeps it that way).
[[nodiscard]] const Value* HashFindNormalised(const Hash& hash, std::string_view normalisedKey);
[[nodiscard]] bool HashHasKey(const Value& hash, std::string_view key);
[[nodiscard]] Value HashGet(const Value& hash, std::string_view key, const Value& fallback = Value());
[[nodiscard]] Value HashMerge(const Value& first, const Value& second);
[[nodiscard]] Value HashMergeVariables(const Value& base, const Value& overriding);

// ---- Equality used by tests and the runner ------------------------------------------------------------------
[[nodiscard]] std::string_view KindName(Kind kind);

}  // namespace corvane
