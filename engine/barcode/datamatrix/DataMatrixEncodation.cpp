// Data Matrix ECC 200 encodation after ISO/IEC 16022:2006, 5.2: the per-byte values of the schemes and
// the mixed encodation. See the header for the choice.
#include "barcode/datamatrix/DataMatrixEncodation.h"

#include "barcode/datamatrix/DataMatrix.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace corvane::dm_full {
namespace codewords {

void PutAscii(Stream& out, std::string_view text, bool gs1) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsDigit(c) && i + 1 < text.size() && IsDigit(static_cast<unsigned char>(text[i + 1]))) {
      out.Put(130 + (c - '0') * 10 + (text[i + 1] - '0'));
      ++i;
    } else if (c >= 128) {
      out.Put(kUpperShift);
      out.Put(c - 127);
    } else if (gs1 && c == kGroupSeparator) {
      out.Put(kFnc1);
    } else {
      out.Put(c + 1);
    }
  }
}

void PutBase256Run(Stream& out, std::string_view bytes) {
  const int n = static_cast<int>(bytes.size());
  out.Put(kLatchBase256);
  if (n <= 249) {
    out.PutBase256(n);
  } else {
    out.PutBase256(n / 250 + 249);
    out.PutBase256(n % 250);
  }
  for (const char c : bytes) out.PutBase256(static_cast<unsigned char>(c));
}

int AsciiLength(std::string_view text) {
  int length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsDigit(c) && i + 1 < text.size() && IsDigit(static_cast<unsigned char>(text[i + 1]))) ++i;
    length += c >= 128 ? 2 : 1;
  }
  return length;
}

int C40TextValues(unsigned char c, bool text, bool gs1, std::array<std::uint8_t, 4>& values) {
  int count = 0;
  if (gs1 && c == kGroupSeparator) {
    values[count++] = 1;
    values[count++] = 27;
    return count;
  }
  if (c >= 128) {
    values[count++] = 1;
    values[count++] = 30;
    c = static_cast<unsigned char>(c - 128);
  }
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
  if (c == ' ') {
    values[count++] = 3;
  } else if (IsDigit(c)) {
    values[count++] = static_cast<std::uint8_t>(c - '0' + 4);
  } else if ((upper && !text) || (lower && text)) {
    values[count++] = static_cast<std::uint8_t>(c - (upper ? 'A' : 'a') + 14);
  } else if (c < 32) {
    values[count++] = 0;
    values[count++] = c;
  } else if (c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 95)) {
    values[count++] = 1;
    values[count++] = static_cast<std::uint8_t>(c <= 47 ? c - 33 : c <= 64 ? c - 58 + 15 : c - 91 + 22);
  } else {
    // Shift 3: C40 has ` a-z { | } ~ DEL as 0-31; Text has ` as 0, A-Z as 1-26, { | } ~ DEL as 27-31.
    values[count++] = 2;
    values[count++] = static_cast<std::uint8_t>(!text ? c - 96 : c == 96 ? 0 : upper ? c - 'A' + 1 : c - 123 + 27);
  }
  return count;
}

int X12Value(unsigned char c) {
  if (c == 13) return 0;
  if (c == '*') return 1;
  if (c == '>') return 2;
  if (c == ' ') return 3;
  if (IsDigit(c)) return c - '0' + 4;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 14;
  return -1;
}

}  // namespace codewords

namespace {

using namespace codewords;

// States of the path: ASCII; C40, Text and X12 with 0, 1 or 2 values of the current triplet written;
// EDIFACT with 0 to 3 values of the current group of four written.
constexpr int kAscii = 0, kC40 = 1, kText = 4, kX12 = 7, kEdifact = 10, kStates = 14;
constexpr int kTripletSchemes[] = {kC40, kText, kX12};

constexpr int kMaxContent = 2 * kMaxDataCodewords;  // two digits a codeword is the densest encodation
constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;

int SchemeOf(int state) {
  if (state == kAscii) return kAscii;
  if (state < kText) return kC40;
  if (state < kX12) return kText;
  return state < kEdifact ? kX12 : kEdifact;
}

// How a state was reached from the one before it.
enum class Edge : std::uint8_t { Start, AsciiByte, AsciiPair, Latch, Value, Unlatch, Base256 };

struct Step {
  std::int16_t from;  // position of the previous state
  std::uint8_t state;
  Edge edge;
};

struct Node {
  int position, state;
  Edge edge;  // how this node was reached
};

// Codewords of leaving EDIFACT with `pending` bytes written as values of an unfinished group, when
// the symbol has room for the group: the values and the unlatch value packed into bytes, or the
// unlatch value alone with the pending bytes in ASCII after it.
int EdifactUnlatchCost(std::string_view pending) {
  if (pending.empty()) return 1;
  const int packed = (6 * (static_cast<int>(pending.size()) + 1) + 7) / 8;
  return std::min(packed, 1 + AsciiLength(pending));
}

// The fewest-codeword path over the states for one content, and the stream along it.
class MixedPath {
 public:
  MixedPath() : cost_(kMaxContent + 1), step_(kMaxContent + 1), window_(2 * (kMaxContent + 1)) {
    path_.reserve(4 * (kMaxContent + 1));
  }

  // The fewest data codewords that hold `content`, or -1 when it is longer than any symbol holds.
  int Solve(std::string_view content, bool gs1) {
    if (content.size() > static_cast<std::size_t>(kMaxContent)) return -1;
    content_ = content;
    gs1_ = gs1;
    const int n = static_cast<int>(content.size());
    for (int p = 0; p <= n; ++p) cost_[p].fill(kUnreachable);
    cost_[0][kAscii] = gs1 ? 1 : 0;  // GS1 opens with FNC1
    step_[0][kAscii] = {-1, kAscii, Edge::Start};
    shortHead_ = shortTail_ = 0;
    longHead_ = longTail_ = kMaxContent + 1;
    for (int p = 0; p <= n; ++p) {
      Settle(p);
      if (p < n) Advance(p);
    }
    const int length = Finish();
    return length <= kMaxDataCodewords ? length : -1;
  }

  // Writes the codewords of the path last solved into `out`; false when they do not fit.
  bool Write(Stream& out) {
    Trace();
    if (gs1_) out.Put(kFnc1);
    triplet_ = 0;
    group_ = 0;
    groupStart_ = 0;
    for (std::size_t i = 1; i < path_.size(); ++i) WriteEdge(out, path_[i - 1], path_[i]);
    // The end state: back to ASCII by the end-of-data rules, with the bytes left for ASCII.
    const int end = static_cast<int>(content_.size());
    if (SchemeOf(endState_) == kEdifact) {
      LeaveEdifact(out, endPosition_, end);
    } else {
      if (endState_ != kAscii) LeaveTriplets(out);
      PutAscii(out, content_.substr(endPosition_), gs1_);
    }
    return out.Fits();
  }

 private:
  void Relax(int position, int state, int cost, int from, int fromState, Edge edge) {
    if (cost >= cost_[position][state]) return;
    cost_[position][state] = cost;
    step_[position][state] = {static_cast<std::int16_t>(from), static_cast<std::uint8_t>(fromState), edge};
  }

  // The moves that consume nothing: unlatches to ASCII, Base 256 runs ending here, latches from ASCII.
  void Settle(int p) {
    auto& cost = cost_[p];
    // C40, Text and X12 leave at a triplet boundary; two values of C40 or Text complete theirs with
    // Shift 1 first (5.2.5.2).
    for (const int scheme : kTripletSchemes) Relax(p, kAscii, cost[scheme] + 1, p, scheme, Edge::Unlatch);
    for (const int scheme : {kC40, kText}) Relax(p, kAscii, cost[scheme + 2] + 3, p, scheme + 2, Edge::Unlatch);
    for (int q = 0; q < 4 && q <= p; ++q)
      if (cost[kEdifact + q] < kUnreachable)
        Relax(p, kAscii, cost[kEdifact + q] + EdifactUnlatchCost(content_.substr(p - q, q)), p, kEdifact + q,
              Edge::Unlatch);
    if (!gs1_) ArriveBase256(p);
    for (const int scheme : {kC40, kText, kX12, kEdifact}) Relax(p, scheme, cost[kAscii] + 1, p, kAscii, Edge::Latch);
  }

  // Base 256 runs from an ASCII state at i to one at p cost the latch, the length field (one codeword
  // up to 249 bytes, two above) and the bytes: cost(i) - i + p + 2 or + 3. Two monotone queues keep the
  // cheapest start of each field length in reach.
  void ArriveBase256(int p) {
    auto key = [&](int i) { return cost_[i][kAscii] - i; };
    auto push = [&](int& head, int& tail, int i) {
      if (cost_[i][kAscii] >= kUnreachable) return;
      while (tail > head && key(window_[tail - 1]) >= key(i)) --tail;
      window_[tail++] = i;
    };
    if (p >= 1) push(shortHead_, shortTail_, p - 1);
    if (p >= 250) push(longHead_, longTail_, p - 250);
    while (shortTail_ > shortHead_ && window_[shortHead_] < p - 249) ++shortHead_;
    while (longTail_ > longHead_ && window_[longHead_] < p - kMaxBase256Run) ++longHead_;
    if (shortTail_ > shortHead_) {
      const int i = window_[shortHead_];
      Relax(p, kAscii, key(i) + p + 2, i, kAscii, Edge::Base256);
    }
    if (longTail_ > longHead_) {
      const int i = window_[longHead_];
      Relax(p, kAscii, key(i) + p + 3, i, kAscii, Edge::Base256);
    }
  }

  // The moves that consume the byte at p.
  void Advance(int p) {
    const auto c = static_cast<unsigned char>(content_[p]);
    const auto& cost = cost_[p];
    if (cost[kAscii] < kUnreachable) {
      Relax(p + 1, kAscii, cost[kAscii] + (c >= 128 ? 2 : 1), p, kAscii, Edge::AsciiByte);
      if (IsDigit(c) && p + 1 < static_cast<int>(content_.size()) &&
          IsDigit(static_cast<unsigned char>(content_[p + 1])))
        Relax(p + 2, kAscii, cost[kAscii] + 1, p, kAscii, Edge::AsciiPair);
    }
    std::array<std::uint8_t, 4> values{};
    for (const int scheme : {kC40, kText}) {
      const int count = C40TextValues(c, scheme == kText, gs1_, values);
      for (int phase = 0; phase < 3; ++phase)
        if (cost[scheme + phase] < kUnreachable)
          Relax(p + 1, scheme + (phase + count) % 3, cost[scheme + phase] + 2 * ((phase + count) / 3), p,
                scheme + phase, Edge::Value);
    }
    if (X12Value(c) >= 0)
      for (int phase = 0; phase < 3; ++phase)
        if (cost[kX12 + phase] < kUnreachable)
          Relax(p + 1, kX12 + (phase + 1) % 3, cost[kX12 + phase] + (phase == 2 ? 2 : 0), p, kX12 + phase, Edge::Value);
    if (IsEdifact(c))
      for (int phase = 0; phase < 4; ++phase)
        if (cost[kEdifact + phase] < kUnreachable)
          Relax(p + 1, kEdifact + (phase + 1) % 4, cost[kEdifact + phase] + (phase == 3 ? 3 : 0), p, kEdifact + phase,
                Edge::Value);
  }

  // The end of data (5.2.5.2, 5.2.7, 5.2.8.2): a state at the end or a few bytes before it, with what
  // the symbol must still hold. An unlatch at the very end costs nothing (it takes a pad's place or is
  // not written when the data fills the symbol); C40, Text and X12 drop it before a last single ASCII
  // codeword that fills the symbol; EDIFACT drops it when at most two codewords remain, the bytes of
  // its unfinished group going in ASCII.
  int Finish() {
    const int n = static_cast<int>(content_.size());
    int best = kUnreachable;
    auto consider = [&](int p, int state, int extra) {
      if (cost_[p][state] + extra < best) {
        best = cost_[p][state] + extra;
        endPosition_ = p;
        endState_ = state;
      }
    };
    consider(n, kAscii, 0);
    for (int p = std::max(0, n - 4); p <= n; ++p) {
      const int tail = AsciiLength(content_.substr(p));
      for (const int scheme : kTripletSchemes)
        if (p == n || tail == 1) consider(p, scheme, tail);
      for (const int scheme : {kC40, kText})
        if (p == n || tail == 1) consider(p, scheme + 2, 2 + tail);
      for (int q = 0; q < 4 && q <= p; ++q) {
        const int inAscii = AsciiLength(content_.substr(p - q));
        if (inAscii <= 2) consider(p, kEdifact + q, inAscii);
        if (p == n) consider(p, kEdifact + q, q == 0 ? 0 : 3);
      }
    }
    return best;
  }

  // The nodes from the start to the end state, in order.
  void Trace() {
    path_.clear();
    int p = endPosition_, state = endState_;
    while (true) {
      const Step& step = step_[p][state];
      path_.push_back({p, state, step.edge});
      if (step.edge == Edge::Start) break;
      p = step.from;
      state = step.state;
    }
    std::reverse(path_.begin(), path_.end());
  }

  void WriteEdge(Stream& out, const Node& from, const Node& to) {
    const std::string_view bytes = content_.substr(from.position, to.position - from.position);
    switch (to.edge) {
      case Edge::Start: break;
      case Edge::AsciiByte:
      case Edge::AsciiPair: PutAscii(out, bytes, gs1_); break;
      case Edge::Latch: Latch(out, SchemeOf(to.state), to.position); break;
      case Edge::Value: PutValue(out, SchemeOf(to.state), static_cast<unsigned char>(bytes[0])); break;
      case Edge::Unlatch:
        if (SchemeOf(from.state) == kEdifact) {
          LeaveEdifact(out, from.position, from.position);
        } else {
          LeaveTriplets(out);
        }
        break;
      case Edge::Base256: PutBase256Run(out, bytes); break;
    }
  }

  void Latch(Stream& out, int scheme, int position) {
    out.Put(scheme == kC40 ? kLatchC40 : scheme == kText ? kLatchText : scheme == kX12 ? kLatchX12 : kLatchEdifact);
    triplet_ = group_ = 0;
    groupStart_ = position;
  }

  void PutValue(Stream& out, int scheme, unsigned char c) {
    if (scheme == kEdifact) {
      values_[group_++] = c & 63u;
      if (group_ == 4) {
        out.Put((values_[0] << 2) | (values_[1] >> 4));
        out.Put(((values_[1] & 15) << 4) | (values_[2] >> 2));
        out.Put(((values_[2] & 3) << 6) | values_[3]);
        group_ = 0;
        groupStart_ += 4;
      }
      return;
    }
    std::array<std::uint8_t, 4> values{};
    const int count = scheme == kX12 ? (values[0] = static_cast<std::uint8_t>(X12Value(c)), 1)
                                     : C40TextValues(c, scheme == kText, gs1_, values);
    for (int v = 0; v < count; ++v) PutTripletValue(out, values[v]);
  }

  void PutTripletValue(Stream& out, int value) {
    values_[triplet_++] = value;
    if (triplet_ < 3) return;
    const int packed = 1600 * values_[0] + 40 * values_[1] + values_[2] + 1;
    out.Put(packed / 256);
    out.Put(packed % 256);
    triplet_ = 0;
  }

  // C40, Text and X12 back to ASCII: two values complete their triplet with Shift 1; the unlatch
  // codeword is implied when at most one codeword remains, as the reader then takes that one in ASCII.
  void LeaveTriplets(Stream& out) {
    if (triplet_ == 2) PutTripletValue(out, 0);
    if (out.Room() >= 2) out.Put(kUnlatch);
  }

  // EDIFACT back to ASCII at `position`, the bytes up to `end` following in ASCII. With at most two
  // codewords left the reader is back in ASCII by itself, so the unfinished group's bytes go in ASCII
  // too; otherwise the cheaper of the group's values closed by the unlatch value, or the unlatch value
  // alone and the group's bytes in ASCII.
  void LeaveEdifact(Stream& out, int position, int end) {
    const std::string_view pending = content_.substr(groupStart_, position - groupStart_);
    const std::string_view after = content_.substr(position, end - position);
    const std::string_view inAscii = content_.substr(groupStart_, end - groupStart_);
    const int packed = pending.empty() ? kUnreachable : (6 * group_ + 6 + 7) / 8 + AsciiLength(after);
    if (out.Room() <= 2) {
      PutAscii(out, inAscii, gs1_);
    } else if (packed < 1 + AsciiLength(inAscii)) {
      std::uint32_t bits = 0;
      int held = 0;
      values_[group_++] = kEdifactUnlatch;
      for (int v = 0; v < group_; ++v) {
        bits = (bits << 6) | values_[v];
        held += 6;
        if (held >= 8) out.Put(static_cast<int>((bits >> (held -= 8)) & 0xFFu));
      }
      if (held > 0) out.Put(static_cast<int>((bits << (8 - held)) & 0xFFu));
      PutAscii(out, after, gs1_);
    } else {
      out.Put(kEdifactUnlatch << 2);  // the unlatch value alone, its last 2 bits 0
      PutAscii(out, inAscii, gs1_);
    }
    group_ = 0;
  }

  std::string_view content_;
  bool gs1_ = false;
  std::vector<std::array<int, kStates>> cost_;
  std::vector<std::array<Step, kStates>> step_;
  std::vector<int> window_;  // the two Base 256 queues: short runs in the first half, long in the second
  int shortHead_ = 0, shortTail_ = 0, longHead_ = 0, longTail_ = 0;
  int endPosition_ = 0, endState_ = kAscii;
  std::vector<Node> path_;
  // Writing: values of the unfinished triplet or EDIFACT group, and where that group's bytes start.
  std::array<unsigned, 4> values_{};
  int triplet_ = 0, group_ = 0, groupStart_ = 0;
};

// One path per thread, allocated on first use (about 350 KB).
MixedPath& ThreadPath() {
  thread_local std::unique_ptr<MixedPath> path = std::make_unique<MixedPath>();
  return *path;
}

bool WriteAt(MixedPath& path, int sizeIndex, DmEncoded& out) {
  const DmSize& size = s_sizes[sizeIndex];
  Stream stream(out.codewords, size.dataCodewords);
  if (!path.Write(stream)) return false;
  stream.Pad();
  out.size = &size;
  out.length = size.dataCodewords;
  return true;
}

}  // namespace

int MixedLength(std::string_view content, bool gs1) { return ThreadPath().Solve(content, gs1); }

bool EncodeMixed(std::string_view content, DmShape shape, bool gs1, DmEncoded& out) {
  MixedPath& path = ThreadPath();
  const int length = path.Solve(content, gs1);
  if (length < 0) return false;
  const int first = shape == DmShape::Square ? 0 : kSquareSizeCount;
  const int last = shape == DmShape::Square ? kSquareSizeCount : static_cast<int>(s_sizes.size());
  // The path's length is what the symbol must hold; a larger size is tried only should the stream
  // written for the first one that holds it not fit.
  for (int s = first; s < last; ++s)
    if (s_sizes[s].dataCodewords >= length && WriteAt(path, s, out)) return true;
  return false;
}

bool EncodeMixedAt(std::string_view content, bool gs1, int sizeIndex, DmEncoded& out) {
  MixedPath& path = ThreadPath();
  const int length = path.Solve(content, gs1);
  return length >= 0 && length <= s_sizes[sizeIndex].dataCodewords && WriteAt(path, sizeIndex, out);
}

}  // namespace corvane::dm_full
