// Data Matrix ECC 200 codewords (ISO/IEC 16022:2006, 5.2): the codeword values shared by the
// encodation schemes, a bounded codeword stream, the per-byte values of ASCII, C40, Text and X12, and
// the mixed encodation that switches scheme inside one content to use the fewest codewords.
//
// The mixed choice is a shortest path over (position, scheme, values pending in the current triplet or
// EDIFACT group); Base 256 runs are edges from one ASCII position to another, their length field of one
// or two codewords included. Its cost is the number of codewords the symbol must hold, so the implied
// unlatches of the end-of-data rules (5.2.5.2, 5.2.7, 5.2.8.2) count only where the symbol has just the
// room they need, and the stream written for a size is checked to fit before it is kept.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::dm_full::codewords {

// Codewords of the encodation schemes (Table 2).
constexpr std::uint8_t kPad = 129;
constexpr std::uint8_t kLatchC40 = 230;
constexpr std::uint8_t kLatchBase256 = 231;
constexpr std::uint8_t kFnc1 = 232;
constexpr std::uint8_t kUpperShift = 235;
constexpr std::uint8_t kLatchX12 = 238;
constexpr std::uint8_t kLatchText = 239;
constexpr std::uint8_t kLatchEdifact = 240;
constexpr std::uint8_t kUnlatch = 254;        // C40, Text and X12 back to ASCII
constexpr std::uint8_t kEdifactUnlatch = 31;  // EDIFACT value back to ASCII
constexpr std::uint8_t kGroupSeparator = 29;

// The longest Base 256 run: the largest symbol's 1558 data codewords less the latch and a two-codeword
// length field.
constexpr int kMaxBase256Run = 1555;

constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsEdifact(unsigned char c) { return c >= 32 && c <= 94; }

// Appends codewords up to a fixed capacity; writing past it marks the stream as not fitting.
class Stream {
 public:
  Stream(std::span<std::uint8_t> buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  void Put(int codeword) {
    if (length_ < capacity_) buffer_[length_] = static_cast<std::uint8_t>(codeword);
    ++length_;
  }
  [[nodiscard]] int Length() const { return length_; }
  [[nodiscard]] int Room() const { return capacity_ - length_; }
  [[nodiscard]] bool Fits() const { return length_ <= capacity_; }
  // Pad codewords up to the capacity (5.2.3): 129, then 129 randomised by the 253-state algorithm.
  void Pad() {
    for (bool first = true; length_ < capacity_; first = false) {
      const int position = length_ + 1;
      int value = kPad + (149 * position) % 253 + 1;
      if (value > 254) value -= 254;
      Put(first ? kPad : value);
    }
  }
  // A Base 256 codeword, randomised by the 255-state algorithm with its own position (5.2.9).
  void PutBase256(int value) {
    const int randomised = value + (149 * (length_ + 1)) % 255 + 1;
    Put(randomised <= 255 ? randomised : randomised - 256);
  }

 private:
  std::span<std::uint8_t> buffer_;
  int capacity_;
  int length_ = 0;
};

// ASCII encodation (5.2.4): digit pairs, Upper Shift for bytes above 127, FNC1 for GS1 separators.
void PutAscii(Stream& out, std::string_view text, bool gs1);
// A Base 256 run (5.2.9): latch, a length field of one codeword up to 249 bytes or two above, and the
// bytes, all randomised; `bytes` holds at most kMaxBase256Run.
void PutBase256Run(Stream& out, std::string_view bytes);
// The ASCII codewords of `text`.
[[nodiscard]] int AsciiLength(std::string_view text);

// C40 and Text values of one byte (5.2.5, Tables C.1 and C.2): basic set or shift and value; bytes
// above 127 take Shift 2 and Upper Shift first; in GS1 the group separator is Shift 2, FNC1. Returns
// the count of values written (1 to 4).
int C40TextValues(unsigned char c, bool text, bool gs1, std::array<std::uint8_t, 4>& values);

// X12 value of a byte (5.2.7), or -1 outside its 40 characters.
[[nodiscard]] int X12Value(unsigned char c);

}  // namespace corvane::dm_full::codewords
