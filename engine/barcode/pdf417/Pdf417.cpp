// PDF417 (ISO/IEC 15438:2015): high-level encoding (5.4), the symbol length descriptor and padding
// (5.8), error correction (5.10), row indicators (5.7) and the drawing of the rows (5.3, 5.5).
#include "barcode/pdf417/Pdf417.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <optional>

#include "barcode/Utf8Eci.h"
#include "barcode/pdf417/ReedSolomon929.h"
#include "value/Value.h"

namespace corvane {
namespace pdf417 {
namespace {

// ---- Mode latches and shifts (5.4.1, Table 2) ------------------------------------------------------------

constexpr std::uint16_t kLatchText = 900;
constexpr std::uint16_t kLatchByte = 901;
constexpr std::uint16_t kLatchNumeric = 902;
constexpr std::uint16_t kLatchByteSix = 924;  // byte compaction of a multiple of 6 bytes
constexpr std::uint16_t kEci = 927;
constexpr std::uint16_t kEciUtf8 = 26;
constexpr std::uint16_t kPad = 900;

// ---- Text compaction sub-modes (5.4.2, Table 4) ----------------------------------------------------------

enum Sub : int { kAlpha, kLower, kMixed, kPunct, kSubCount };

// Values of the sub-mode switches inside text compaction.
constexpr int kLl = 27, kMl = 28, kAl = 28, kPs = 29, kAs = 27, kPl = 25, kPunctAl = 29;

struct TextTables {
  std::array<std::array<std::int8_t, 256>, kSubCount> value{};  // -1: not in the sub-mode
};

constexpr TextTables MakeTextTables() {
  TextTables t;
  for (auto& sub : t.value) sub.fill(-1);
  for (int i = 0; i < 26; ++i) {
    t.value[kAlpha]['A' + i] = static_cast<std::int8_t>(i);
    t.value[kLower]['a' + i] = static_cast<std::int8_t>(i);
  }
  t.value[kAlpha][' '] = 26;
  t.value[kLower][' '] = 26;
  constexpr char mixed[] = "0123456789&\r\t,:#-.$/+%*=^";
  for (int i = 0; i < 25; ++i) t.value[kMixed][static_cast<unsigned char>(mixed[i])] = static_cast<std::int8_t>(i);
  t.value[kMixed][' '] = 26;
  constexpr char punct[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
  for (int i = 0; i < 29; ++i) t.value[kPunct][static_cast<unsigned char>(punct[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr TextTables kText = MakeTextTables();

constexpr bool InSub(int sub, unsigned char c) { return kText.value[sub][c] >= 0; }

// The switch values that take sub-mode `from` to sub-mode `to` for good.
struct Latch {
  int count;
  int values[2];
};
// A table in its standard shape, kept as it is laid out.
// clang-format off
constexpr Latch kLatches[kSubCount][kSubCount] = {
    /* alpha */ {{0, {}}, {1, {kLl}}, {1, {kMl}}, {2, {kMl, kPl}}},
    /* lower */ {{2, {kMl, kAl}}, {0, {}}, {1, {kMl}}, {2, {kMl, kPl}}},
    /* mixed */ {{1, {kAl}}, {1, {kLl}}, {0, {}}, {1, {kPl}}},
    /* punct */ {{1, {kPunctAl}}, {2, {kPunctAl, kLl}}, {2, {kPunctAl, kMl}}, {0, {}}},
};
// clang-format on

// ---- The choice of compaction: a shortest path over the content ------------------------------------------
//
// States after each byte: text in one of its sub-modes, byte compaction with the count of bytes modulo 6,
// numeric compaction with the count of digits modulo 44. Costs count half codewords (a text value is half
// a codeword), so every other step costs an even amount and a text run ends on a whole codeword exactly
// when the running cost is even: leaving text rounds the cost up. Each step's cost is exact:
//   byte:    6 bytes take 5 codewords, a remainder one codeword each, so the 6th byte of a group is free;
//   numeric: r digits of a group of at most 44 take r/3 + 1 codewords (base 900 of "1" and the digits).
// Below the half codewords, in the low bits, each cost also counts its latches and shifts (of mode and of
// text sub-mode), so that of two encodings of the same length the one with fewer changes wins.

constexpr int kTextStates = kSubCount;
constexpr int kByteStates = 6;
constexpr int kNumericStates = 44;
constexpr int kByte0 = kTextStates;
constexpr int kNumeric0 = kByte0 + kByteStates;
constexpr int kStates = kNumeric0 + kNumericStates;
constexpr int kInfinite = std::numeric_limits<int>::max() / 4;
constexpr int kHalf = 8192;  // above the number of latches and shifts any content can need (2 a byte)
constexpr int kValueCost = kHalf;
constexpr int kCodewordCost = 2 * kHalf;
constexpr int kLatchCost = 2 * kHalf + 1;
static_assert(2 * kMaxContentBytes < kHalf);

constexpr int RoundUpEven(int cost) { return (cost / kHalf) % 2 == 1 ? cost + kHalf : cost; }

enum class Mode : std::uint8_t { Text, Byte, Numeric };
constexpr Mode ModeOf(int state) {
  return state < kByte0 ? Mode::Text : state < kNumeric0 ? Mode::Byte : Mode::Numeric;
}

struct Best {
  int cost = kInfinite;
  int state = -1;
  void Consider(int c, int s) {
    if (c < cost) cost = c, state = s;
  }
};

// The cost a digit adds in numeric state r (the count of digits of the group before it): the first digit of
// a group and every third one after it open a new base-900 digit.
constexpr std::array<int, 2 * kNumericStates> MakeNumericSteps() {
  std::array<int, 2 * kNumericStates> steps{};
  for (int k = 0; k < 2 * kNumericStates; ++k) {
    const int r = k % kNumericStates;
    steps[k] = r == 0 || (r + 1) % 3 == 0 ? kCodewordCost : 0;
  }
  return steps;
}
constexpr std::array<int, 2 * kNumericStates> kNumericSteps = MakeNumericSteps();

// Where each state after a byte came from. A byte state k other than 1 always comes from byte state k - 1
// and a numeric state r other than 1 from numeric state r - 1 (modulo their counts), so only the text
// states and the first byte and digit of a run (entered from another mode or after a full group) are kept.
struct Origins {
  std::array<std::uint8_t, kTextStates> text;
  std::uint8_t firstByte;
  std::uint8_t firstDigit;
};

// The costs of every state between two bytes. The numeric states are kept rotated: numeric state r is at
// index (r - numericTurn) mod 44, so that a digit moves every state to the next one by turning, and adds
// its steps as one contiguous slice of kNumericSteps.
struct Costs {
  std::array<int, kTextStates> text;
  std::array<int, kByteStates> bytes;
  std::array<int, kNumericStates> numeric;
  int numericTurn = 0;

  [[nodiscard]] int NumericIndex(int r) const { return (r - numericTurn + kNumericStates) % kNumericStates; }
  [[nodiscard]] int Of(int state) const {
    if (state < kByte0) return text[state];
    if (state < kNumeric0) return bytes[state - kByte0];
    return numeric[NumericIndex(state - kNumeric0)];
  }
};

// One byte of the shortest path: the costs after byte `c` from the costs before it, and where each state
// after it came from.
void Step(unsigned char c, Costs& cost, Origins& from) {
  // The cheapest way to stand in each mode before this byte, a latch included when switching.
  Best text, bytes, numeric;
  for (int s = 0; s < kTextStates; ++s) text.Consider(RoundUpEven(cost.text[s]), s);
  for (int k = 0; k < kByteStates; ++k) bytes.Consider(cost.bytes[k], kByte0 + k);
  {
    // The least numeric cost, then the lowest state that has it: state 0 is at index `zero`, so the
    // states run from there to the end and on from the start.
    int least = kInfinite;
    for (const int v : cost.numeric) least = std::min(least, v);
    if (least < kInfinite) {
      // One flag byte per state (a compare the compiler vectorises), gathered 8 at a time into bits:
      // multiplying 8 flag bytes by 0x0102040810204080 collects them in the top byte, flag i at bit i.
      std::array<std::uint8_t, 48> flags{};
      for (int k = 0; k < kNumericStates; ++k) flags[k] = cost.numeric[k] == least ? 1 : 0;
      std::uint64_t at = 0;
      for (int w = 0; w < 6; ++w) {
        std::uint64_t word;
        std::memcpy(&word, &flags[8 * static_cast<std::size_t>(w)], sizeof word);
        at |= ((word * 0x0102040810204080ULL) >> 56) << (8 * w);
      }
      const int zero = cost.NumericIndex(0);
      const std::uint64_t fromZero = at >> zero;
      const int state = fromZero != 0 ? std::countr_zero(fromZero) : kNumericStates - zero + std::countr_zero(at);
      numeric = {least, kNumeric0 + state};
    }
  }
  // A text state that costs 4 codewords more than the cheapest state is never on a cheapest path: from
  // that state a latch to text and to its sub-mode, with the padding, reaches the same place for less.
  const int hopeless = std::min({text.cost, bytes.cost, numeric.cost}) + 8 * kHalf;
  for (int& v : cost.text) v = v >= hopeless ? kInfinite : v;
  Best enterText = bytes, enterByte = text, enterNumeric = text;
  enterText.Consider(numeric.cost, numeric.state);
  enterByte.Consider(numeric.cost, numeric.state);
  enterNumeric.Consider(bytes.cost, bytes.state);

  // Text: every sub-mode that holds the byte, after a latch, or a shift that keeps the sub-mode.
  std::array<int, kTextStates> nextText;
  nextText.fill(kInfinite);
  if (InSub(kAlpha, c) || InSub(kLower, c) || InSub(kMixed, c) || InSub(kPunct, c)) {
    std::array<int, kSubCount> before = cost.text;
    std::array<int, kSubCount> beforeState = {kAlpha, kLower, kMixed, kPunct};
    if (enterText.cost + kLatchCost < before[kAlpha]) {
      before[kAlpha] = enterText.cost + kLatchCost;
      beforeState[kAlpha] = enterText.state;
    }
    for (int s = 0; s < kSubCount; ++s) {
      if (before[s] >= kInfinite) continue;
      for (int t = 0; t < kSubCount; ++t) {
        if (!InSub(t, c)) continue;  // kText is small and hot: one load per sub-mode
        const int candidate = before[s] + (kLatches[s][t].count + 1) * kValueCost + kLatches[s][t].count;
        if (candidate < nextText[t]) {
          nextText[t] = candidate;
          from.text[t] = static_cast<std::uint8_t>(beforeState[s]);
        }
      }
      const bool shift =
          (s != kPunct && !InSub(s, c) && InSub(kPunct, c)) || (s == kLower && !InSub(s, c) && InSub(kAlpha, c));
      if (shift && before[s] + 2 * kValueCost + 1 < nextText[s]) {
        nextText[s] = before[s] + 2 * kValueCost + 1;
        from.text[s] = static_cast<std::uint8_t>(beforeState[s]);
      }
    }
  }
  cost.text = nextText;

  // Byte compaction takes any byte: state k moves to k + 1, the sixth byte of a group is free.
  int firstByte = cost.bytes[0];
  from.firstByte = kByte0;
  if (enterByte.cost + kLatchCost < firstByte) {
    firstByte = enterByte.cost + kLatchCost;
    from.firstByte = static_cast<std::uint8_t>(enterByte.state);
  }
  const std::array<int, kByteStates> before = cost.bytes;
  cost.bytes[1] = firstByte + kCodewordCost;
  for (int k = 1; k < kByteStates - 1; ++k) cost.bytes[k + 1] = before[k] + kCodewordCost;
  cost.bytes[0] = before[kByteStates - 1];

  // Numeric compaction takes digits: every state moves to the next (a turn) and adds its step.
  if (c >= '0' && c <= '9') {
    int* slots = cost.numeric.data();
    const int* steps = &kNumericSteps[static_cast<std::size_t>(cost.numericTurn)];
    const int zeroIndex = cost.NumericIndex(0);
    int first = slots[zeroIndex];
    from.firstDigit = kNumeric0;
    if (enterNumeric.cost + kLatchCost < first) {
      first = enterNumeric.cost + kLatchCost;
      from.firstDigit = static_cast<std::uint8_t>(enterNumeric.state);
    }
    slots[zeroIndex] = first;
    // Index k holds state r = k + turn; its step is that of r.
    for (int k = 0; k < kNumericStates; ++k) slots[k] = std::min(slots[k] + steps[k], kInfinite);
    cost.numericTurn = (cost.numericTurn + 1) % kNumericStates;
  } else {
    cost.numeric.fill(kInfinite);
  }
}

// ---- Long digit runs -------------------------------------------------------------------------------------
//
// Every digit is the same step (a digit belongs to the mixed sub-mode only and to numeric compaction), and a
// step depends on the costs only through their differences and through the parity of the half codewords: it
// commutes with adding a whole number of codewords to every finite cost. Inside a long run the costs soon
// repeat: after kRunPeriod digits (the 44 numeric states, which also bring the rotation back) they are those
// of kRunPeriod digits before plus a whole number of codewords. Once that is seen, every later period repeats
// the last one step for step, so its origins are a copy and its costs a shift, and the run is crossed in a
// few periods whatever its length. Where the costs never repeat, every digit is stepped as before.

constexpr std::size_t kRunPeriod = kNumericStates;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The costs less their least finite value, with that value; states that cannot be reached stay at kInfinite
// (a byte state may stand a little above it) and are left out of the comparison.
struct RelativeCosts {
  std::array<int, kStates> cost{};
  int numericTurn = 0;
  int least = kInfinite;

  explicit RelativeCosts(const Costs& c) : numericTurn(c.numericTurn) {
    int at = 0;
    for (const int v : c.text) cost[at++] = v;
    for (const int v : c.bytes) cost[at++] = v;
    for (const int v : c.numeric) cost[at++] = v;
    for (const int v : cost) least = std::min(least, v);
    for (int& v : cost) v = v >= kInfinite ? kInfinite : v - least;
  }
  bool operator==(const RelativeCosts& other) const { return cost == other.cost && numericTurn == other.numericTurn; }
};

void AddToFinite(Costs& cost, int amount) {
  auto add = [amount](int& v) { v = v >= kInfinite ? v : v + amount; };
  std::for_each(cost.text.begin(), cost.text.end(), add);
  std::for_each(cost.bytes.begin(), cost.bytes.end(), add);
  std::for_each(cost.numeric.begin(), cost.numeric.end(), add);
}

// Steps through the digits content[begin, end), skipping whole periods once the costs cycle; the same costs
// and origins as stepping through every digit.
void StepDigitRun(std::string_view content, std::size_t begin, std::size_t end, Costs& cost,
                  std::vector<Origins>& origins) {
  std::optional<RelativeCosts> periodAgo;
  for (std::size_t i = begin; i < end;) {
    Step(static_cast<unsigned char>(content[i]), cost, origins[i]);
    ++i;
    if ((i - begin) % kRunPeriod != 0) continue;
    RelativeCosts now(cost);
    if (periodAgo && now == *periodAgo && (now.least - periodAgo->least) % kCodewordCost == 0) {
      const std::size_t periods = (end - i) / kRunPeriod;
      const std::size_t skipped = periods * kRunPeriod;
      // One period after another: each copied period is the source of the next.
      for (std::size_t k = i; k < i + skipped; k += kRunPeriod)
        std::memcpy(&origins[k], &origins[k - kRunPeriod], kRunPeriod * sizeof(Origins));
      AddToFinite(cost, static_cast<int>(periods) * (now.least - periodAgo->least));
      i += skipped;
      periodAgo.reset();
      continue;
    }
    periodAgo = now;
  }
}

// Fills `path` with the state after each byte of the cheapest encoding. With `collapseRuns` false every
// byte is stepped through, digit runs included (the plain form that tests compare with).
void ChoosePath(std::string_view content, std::vector<Origins>& origins, std::vector<std::uint8_t>& path,
                bool collapseRuns) {
  const std::size_t n = content.size();
  origins.resize(n);
  path.resize(n);
  Costs cost;
  cost.text.fill(kInfinite);
  cost.bytes.fill(kInfinite);
  cost.numeric.fill(kInfinite);
  cost.text[kAlpha] = 0;  // a symbol starts in text compaction, alpha sub-mode
  for (std::size_t i = 0; i < n;) {
    std::size_t runEnd = i;
    while (runEnd < n && IsDigit(content[runEnd])) ++runEnd;
    if (collapseRuns && runEnd - i > 2 * kRunPeriod) {
      StepDigitRun(content, i, runEnd, cost, origins);
    } else {
      runEnd = std::max(runEnd, i + 1);  // a short run of digits, or one other byte
      for (; i < runEnd; ++i) Step(static_cast<unsigned char>(content[i]), cost, origins[i]);
    }
    i = runEnd;
  }
  Best end;
  for (int s = 0; s < kStates; ++s) end.Consider(ModeOf(s) == Mode::Text ? RoundUpEven(cost.Of(s)) : cost.Of(s), s);
  int state = end.state;
  std::uint8_t* const states = path.data();
  const Origins* const cameFrom = origins.data();
  for (std::size_t i = n; i-- > 0;) {
    states[i] = static_cast<std::uint8_t>(state);
    const Origins& from = cameFrom[i];
    if (state < kByte0) {
      state = from.text[state];
    } else if (state < kNumeric0) {
      const int k = state - kByte0;
      state = k == 1 ? from.firstByte : kByte0 + (k + kByteStates - 1) % kByteStates;
    } else {
      const int r = state - kNumeric0;
      state = r == 1 ? from.firstDigit : kNumeric0 + (r + kNumericStates - 1) % kNumericStates;
    }
  }
}

// ---- Writing the chosen runs ---------------------------------------------------------------------------

class CodewordWriter {
 public:
  explicit CodewordWriter(std::span<std::uint16_t> out) : out_(out) {}
  void Put(int value) {
    if (count_ < out_.size()) out_[count_] = static_cast<std::uint16_t>(value);
    ++count_;
  }
  [[nodiscard]] bool Overflowed() const { return count_ > out_.size(); }
  [[nodiscard]] int Count() const { return static_cast<int>(count_); }

 private:
  std::span<std::uint16_t> out_;
  std::size_t count_ = 0;
};

// Text compaction of content[begin, end): pairs of values, the last one padded with a punctuation shift.
void WriteText(std::string_view content, const std::vector<std::uint8_t>& path, std::size_t begin, std::size_t end,
               CodewordWriter& out) {
  int pending = -1;
  auto value = [&](int v) {
    if (pending < 0) {
      pending = v;
    } else {
      out.Put(30 * pending + v);
      pending = -1;
    }
  };
  int sub = kAlpha;
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    const int target = path[i];
    if (target == sub && !InSub(sub, c)) {
      // A shift for this byte alone.
      const int shifted = InSub(kPunct, c) && sub != kPunct ? kPunct : kAlpha;
      value(shifted == kPunct ? kPs : kAs);
      value(kText.value[shifted][c]);
      continue;
    }
    for (int k = 0; k < kLatches[sub][target].count; ++k) value(kLatches[sub][target].values[k]);
    sub = target;
    value(kText.value[sub][c]);
  }
  if (pending >= 0) value(kPs);
}

// Byte compaction: each 6 bytes as 5 base-900 digits of their 48-bit value, the rest one codeword each.
void WriteBytes(std::string_view bytes, CodewordWriter& out) {
  out.Put(bytes.size() % 6 == 0 ? kLatchByteSix : kLatchByte);
  std::size_t i = 0;
  for (; i + 6 <= bytes.size(); i += 6) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 6; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[i + k]);
    std::array<int, 5> digits;
    for (int k = 4; k >= 0; --k) digits[k] = static_cast<int>(v % 900), v /= 900;
    for (const int d : digits) out.Put(d);
  }
  for (; i < bytes.size(); ++i) out.Put(static_cast<unsigned char>(bytes[i]));
}

// Numeric compaction: each group of at most 44 digits, with a leading 1, as a base-900 number.
void WriteDigits(std::string_view digits, CodewordWriter& out) {
  out.Put(kLatchNumeric);
  constexpr std::uint64_t kLimb = 1'000'000'000;  // the group in base 10^9, most significant limb first
  for (std::size_t start = 0; start < digits.size(); start += 44) {
    const std::size_t length = std::min<std::size_t>(44, digits.size() - start);
    std::array<std::uint64_t, 5> limbs{};
    const std::size_t total = length + 1;  // the leading 1 and the digits
    const int count = static_cast<int>((total + 8) / 9);
    std::size_t taken = 0;
    for (int l = 0; l < count; ++l) {
      // The first limb takes what the others leave, so that each later one has 9 digits.
      const std::size_t size = l == 0 ? total - 9 * static_cast<std::size_t>(count - 1) : 9;
      std::uint64_t limb = 0;
      for (std::size_t k = 0; k < size; ++k, ++taken)
        limb = limb * 10 + (taken == 0 ? 1 : static_cast<std::uint64_t>(digits[start + taken - 1] - '0'));
      limbs[static_cast<std::size_t>(l)] = limb;
    }
    // Repeated long division by 900 yields the base-900 digits, least significant first.
    std::array<int, 16> base900;
    int produced = 0;
    int first = 0;
    while (first < count) {
      std::uint64_t remainder = 0;
      for (int l = first; l < count; ++l) {
        const std::uint64_t current = remainder * kLimb + limbs[static_cast<std::size_t>(l)];
        limbs[static_cast<std::size_t>(l)] = current / 900;
        remainder = current % 900;
      }
      base900[produced++] = static_cast<int>(remainder);
      while (first < count && limbs[static_cast<std::size_t>(first)] == 0) ++first;
    }
    while (produced > 0) out.Put(base900[--produced]);
  }
}

// ---- Drawing ---------------------------------------------------------------------------------------------

constexpr std::uint32_t kStartModules = 0b11111111010101000;  // 81111113, 17 modules
constexpr std::uint32_t kStopModules = 0b111111101000101001;  // 711311121, 18 modules

// Eight modules as their eight characters, first module in the lowest byte (the order of memory).
constexpr std::array<std::uint64_t, 256> MakeModuleChars() {
  std::array<std::uint64_t, 256> chars{};
  for (int bits = 0; bits < 256; ++bits)
    for (int k = 0; k < 8; ++k)
      chars[static_cast<std::size_t>(bits)] |= static_cast<std::uint64_t>(((bits >> (7 - k)) & 1) != 0 ? '1' : '0')
                                               << (8 * k);
  return chars;
}
constexpr std::array<std::uint64_t, 256> kModuleChars = MakeModuleChars();
static_assert(std::endian::native == std::endian::little);

void PutModules(std::string& row, std::size_t& at, std::uint32_t bits, int count) {
  // Whole bytes of modules from the first, then the rest one by one.
  int k = count;
  for (; k >= 8; k -= 8) {
    const std::uint64_t chars = kModuleChars[(bits >> (k - 8)) & 0xFF];
    std::memcpy(&row[at], &chars, sizeof chars);
    at += 8;
  }
  for (--k; k >= 0; --k) row[at++] = ((bits >> k) & 1) != 0 ? '1' : '0';
}

// The first column count, from the one that makes the codeword grid about three times as tall as wide
// (with 17-module codewords and 3-module rows, a symbol about twice as wide as high) upwards, then
// downwards, whose rows number 3 to 90 and whose grid holds at most 928 codewords; 0 for none.
int ChooseColumns(int total) {
  int start = 1;
  while (start < kMaxColumns && 3 * start * start < total) ++start;
  auto fits = [total](int columns) {
    const int rows = std::max(kMinRows, (total + columns - 1) / columns);
    return rows <= kMaxRows && rows * columns <= kMaxCodewords;
  };
  for (int c = start; c <= kMaxColumns; ++c)
    if (fits(c)) return c;
  for (int c = start - 1; c >= 1; --c)
    if (fits(c)) return c;
  return 0;
}

}  // namespace

namespace {

int EncodeData(std::string_view content, std::span<std::uint16_t> out, bool collapseRuns) {
  if (content.size() > kMaxContentBytes) return -1;
  CodewordWriter writer(out);
  // Plain ASCII never announces UTF-8; the check for it is one pass the compiler vectorises.
  const bool ascii =
      std::none_of(content.begin(), content.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
  if (!ascii && NeedsUtf8Eci(content)) {
    writer.Put(kEci);
    writer.Put(kEciUtf8);
  }
  thread_local std::vector<Origins> origins;
  thread_local std::vector<std::uint8_t> path;
  ChoosePath(content, origins, path, collapseRuns);
  for (std::size_t i = 0; i < content.size();) {
    const Mode mode = ModeOf(path[i]);
    std::size_t end = i + 1;
    // A run ends where the mode changes, or where the path enters the same mode afresh (a numeric run
    // and a byte run never restart themselves: their latch would only cost more).
    while (end < content.size() && ModeOf(path[end]) == mode) ++end;
    switch (mode) {
      case Mode::Text:
        if (i > 0) writer.Put(kLatchText);
        WriteText(content, path, i, end, writer);
        break;
      case Mode::Byte: WriteBytes(content.substr(i, end - i), writer); break;
      case Mode::Numeric: WriteDigits(content.substr(i, end - i), writer); break;
    }
    if (writer.Overflowed()) return -1;
    i = end;
  }
  return writer.Overflowed() ? -1 : writer.Count();
}

}  // namespace

int EncodeData(std::string_view content, std::span<std::uint16_t> out) { return EncodeData(content, out, true); }

int EncodeDataStepwise(std::string_view content, std::span<std::uint16_t> out) {
  return EncodeData(content, out, false);
}

int RecommendedLevel(int dataCodewords) {
  if (dataCodewords <= 40) return 2;
  if (dataCodewords <= 160) return 3;
  if (dataCodewords <= 320) return 4;
  return 5;
}

}  // namespace pdf417

namespace pdf417 {

Pdf417Symbol AssembleSymbol(std::span<const std::uint16_t> data, const Pdf417Options& options) {
  assert(options.columns >= 0 && options.columns <= kMaxColumns && options.level >= -1 && options.level <= 8);
  Pdf417Symbol symbol;
  // Codeword 0 is the symbol length descriptor, written once the padding is known.
  const int dataCount = static_cast<int>(data.size()) + 1;
  const int level = options.level >= 0 ? options.level : RecommendedLevel(dataCount);
  const int eccCount = 2 << level;
  const int total = dataCount + eccCount;
  if (total > kMaxCodewords) {
    symbol.status = Pdf417Status::TooLong;
    return symbol;
  }
  int columns = options.columns;
  if (columns == 0) {
    columns = ChooseColumns(total);
    if (columns == 0) {
      symbol.status = Pdf417Status::TooLong;
      return symbol;
    }
  }
  const int rows = std::max(kMinRows, (total + columns - 1) / columns);
  if (rows > kMaxRows || rows * columns > kMaxCodewords) {
    symbol.status = Pdf417Status::ColumnsTooFew;
    return symbol;
  }
  std::array<std::uint16_t, kMaxCodewords> codewords;
  std::copy(data.begin(), data.end(), codewords.begin() + 1);
  // Padding fills the grid; the length descriptor counts itself, the data and the padding.
  const int descriptor = rows * columns - eccCount;
  std::fill(codewords.begin() + dataCount, codewords.begin() + descriptor, kPad);
  codewords[0] = static_cast<std::uint16_t>(descriptor);
  const ReedSolomon929 rs(eccCount);
  rs.Encode(std::span<const std::uint16_t>(codewords.data(), static_cast<std::size_t>(descriptor)),
            std::span(codewords).subspan(static_cast<std::size_t>(descriptor), static_cast<std::size_t>(eccCount)));

  symbol.columns = columns;
  symbol.symbolRows = rows;
  symbol.level = level;
  const std::size_t width = 17 * static_cast<std::size_t>(columns + 4) + 1;
  symbol.rows.reserve(static_cast<std::size_t>(rows) * kRowHeight);
  const int rowsTerm = (rows - 1) / 3;
  const int levelTerm = level * 3 + (rows - 1) % 3;
  const int columnsTerm = columns - 1;
  for (int r = 0; r < rows; ++r) {
    const int cluster = r % 3;
    const auto& patterns = s_cluster_modules[cluster];
    const int base = 30 * (r / 3);
    const int left = base + (cluster == 0 ? rowsTerm : cluster == 1 ? levelTerm : columnsTerm);
    const int right = base + (cluster == 0 ? columnsTerm : cluster == 1 ? rowsTerm : levelTerm);
    std::string row(width, '0');
    std::size_t at = 0;
    PutModules(row, at, kStartModules, 17);
    PutModules(row, at, patterns[left], 17);
    for (int c = 0; c < columns; ++c) PutModules(row, at, patterns[codewords[r * columns + c]], 17);
    PutModules(row, at, patterns[right], 17);
    PutModules(row, at, kStopModules, 18);
    symbol.rows.push_back(row);
    symbol.rows.push_back(row);
    symbol.rows.push_back(std::move(row));
  }
  return symbol;
}

}  // namespace pdf417

Pdf417Symbol BuildPdf417(std::string_view content, const Pdf417Options& options) {
  using namespace pdf417;
  assert(options.columns >= 0 && options.columns <= kMaxColumns && options.level >= -1 && options.level <= 8);
  std::array<std::uint16_t, kMaxCodewords> data;
  const int encoded = EncodeData(content, data);
  if (encoded < 0) {
    Pdf417Symbol symbol;
    symbol.status = Pdf417Status::TooLong;
    return symbol;
  }
  return AssembleSymbol(std::span<const std::uint16_t>(data.data(), static_cast<std::size_t>(encoded)), options);
}

}  // namespace corvane
