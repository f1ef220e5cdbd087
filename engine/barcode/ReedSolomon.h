// Reed-Solomon error correction over GF(256), shared by the QR Code and Data Matrix builders.
//
// Both symbologies use the same construction and differ only in two parameters: the primitive
// polynomial of the field (QR Code 285 = x^8+x^4+x^3+x^2+1, Data Matrix 301 = x^8+x^5+x^3+x^2+1)
// and the exponent of the generator's first root (QR Code alpha^0, Data Matrix alpha^1). In both,
// alpha = 2 and the error-correction codewords are the remainder of the message polynomial times
// x^k divided by the generator g(x) = (x - alpha^first) ... (x - alpha^(first+k-1)).
//
//   const ReedSolomonEncoder rs(kQrField, 7, 0);
//   rs.Encode(data, ecc);   // ecc.size() == 7
//
// Everything is fixed-size: building an encoder and encoding allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace corvane {

// GF(256) built from a primitive polynomial of degree 8 with alpha = 2.
class GaloisField256 {
 public:
  constexpr explicit GaloisField256(unsigned primitivePolynomial) {
    unsigned value = 1;
    for (int i = 0; i < 255; ++i) {
      exp_[i] = static_cast<std::uint8_t>(value);
      exp_[i + 255] = static_cast<std::uint8_t>(value);
      log_[value] = static_cast<std::uint8_t>(i);
      value <<= 1;
      if (value & 0x100) value ^= primitivePolynomial;
    }
    // Doubling the exponent table lets Multiply() add two logarithms without a reduction.
    exp_[510] = exp_[0];
    exp_[511] = exp_[1];
  }

  [[nodiscard]] constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp_[log_[a] + log_[b]];
  }
  // alpha^power for power in [0, 510].
  [[nodiscard]] constexpr std::uint8_t Power(int power) const { return exp_[power]; }
  // The power of alpha that gives `a`, in [0, 254]. Requires a != 0.
  [[nodiscard]] constexpr int Logarithm(std::uint8_t a) const { return log_[a]; }

 private:
  std::array<std::uint8_t, 512> exp_{};
  std::array<std::uint8_t, 256> log_{};  // entry 0 is never read
};

inline constexpr GaloisField256 kQrField{285};
inline constexpr GaloisField256 kDataMatrixField{301};

class ReedSolomonEncoder {
 public:
  // Largest error-correction codeword count of any block we build (Data Matrix 48 x 48 and 96 x 96,
  // and 120 x 120 per block: 68).
  static constexpr int kMaxDegree = 68;

  // Requires 1 <= degree <= kMaxDegree and 0 <= firstRoot <= 255.
  ReedSolomonEncoder(const GaloisField256& field, int degree, int firstRoot);

  // Writes the Degree() error-correction codewords of `data` (first codeword = highest
  // coefficient) into `ecc`, highest coefficient first. Requires ecc.size() == Degree().
  void Encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> ecc) const;

  [[nodiscard]] int Degree() const { return degree_; }

 private:
  const GaloisField256* field_;
  int degree_;
  // Generator coefficients below the (implicit, monic) leading term, highest first:
  // g(x) = x^k + g[0] x^(k-1) + ... + g[k-1], kept as logarithms so that each step of the
  // division is one table look-up per coefficient. A zero coefficient (possible in principle)
  // has its product cleared by its mask of 0x00 instead of 0xFF.
  std::array<std::uint8_t, kMaxDegree> generatorLog_{};
  std::array<std::uint8_t, kMaxDegree> generatorNonZero_{};
};

}  // namespace corvane
