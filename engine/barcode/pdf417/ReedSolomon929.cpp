#include "barcode/pdf417/ReedSolomon929.h"

#include <algorithm>
#include <cassert>

namespace corvane {

namespace {
constexpr std::uint32_t kP = ReedSolomon929::kModulus;
}  // namespace

ReedSolomon929::ReedSolomon929(int degree) : degree_(degree) {
  assert(degree >= 1 && degree <= kMaxDegree);
  // Multiply out (x - 3^i) for i = 1..degree; coefficients by power, the leading 1 implicit once
  // the product is complete. coefficient[j] = coefficient[j-1] - root * coefficient[j].
  std::array<std::uint32_t, kMaxDegree + 1> coefficient{};
  coefficient[0] = 1;
  std::uint32_t root = 1;
  for (int i = 1; i <= degree; ++i) {
    root = root * 3 % kP;
    coefficient[i] = 1;
    for (int j = i - 1; j >= 1; --j) coefficient[j] = (coefficient[j - 1] + kP - root * coefficient[j] % kP) % kP;
    coefficient[0] = (kP - root * coefficient[0] % kP) % kP;
  }
  for (int j = 0; j < degree; ++j) generator_[j] = static_cast<std::uint16_t>(coefficient[j]);
}

void ReedSolomon929::Encode(std::span<const std::uint16_t> data, std::span<std::uint16_t> ecc) const {
  assert(static_cast<int>(ecc.size()) == degree_);
  assert(data.size() <= 928);
  // Shift register holding the remainder so far, by power of x: remainder[j] is the x^j coefficient. Each
  // step shifts it and subtracts factor * g(x), written as adding 929^2 - factor * g[j] so that nothing goes
  // negative; the register is reduced modulo 929 only where a coefficient leaves it (the feedback) and at
  // the end. A coefficient takes one such term per step, at most 929^2 each, and a symbol has at most 928
  // data codewords, so it stays below 928 * 929^2 < 2^32.
  std::array<std::uint32_t, kMaxDegree> remainder{};
  const int top = degree_ - 1;
  for (const std::uint16_t codeword : data) {
    const std::uint32_t factor = (codeword + remainder[top]) % kP;
    for (int j = top; j >= 1; --j) remainder[j] = remainder[j - 1] + (kP * kP - factor * generator_[j]);
    remainder[0] = kP * kP - factor * generator_[0];
  }
  // The codewords are the negated remainder, highest power first.
  for (int j = 0; j < degree_; ++j) ecc[j] = static_cast<std::uint16_t>((kP - remainder[top - j] % kP) % kP);
}

}  // namespace corvane
