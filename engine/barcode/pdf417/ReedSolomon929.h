// Reed-Solomon error correction over the prime field GF(929), the PDF417 form (ISO/IEC 15438:2015,
// 5.10 and Annex F).
//
// This is not the GF(256) code of ReedSolomon.h with other parameters: PDF417 codewords are the
// integers 0 to 928 and the field is the integers modulo the prime 929, so addition is addition modulo
// 929 (not exclusive or) and there is no binary primitive polynomial. The generator of k codewords is
// g(x) = (x - 3)(x - 3^2) ... (x - 3^k), 3 being a primitive element of GF(929), and the
// error-correction codewords are the remainder of d(x) x^k divided by g(x), negated modulo 929.
//
//   const ReedSolomon929 rs(64);        // 2^(level + 1) codewords; level 5 here
//   rs.Encode(data, ecc);               // ecc.size() == 64
//
// Building an encoder and encoding allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace corvane {

class ReedSolomon929 {
 public:
  static constexpr int kModulus = 929;
  // Error-correction level 8 has 2^9 codewords, the most of any level.
  static constexpr int kMaxDegree = 512;

  // Requires 1 <= degree <= kMaxDegree.
  explicit ReedSolomon929(int degree);

  // Writes the Degree() error-correction codewords of `data` (first data codeword = highest
  // coefficient) into `ecc`, highest coefficient first. Requires ecc.size() == Degree() and every
  // data codeword below 929.
  void Encode(std::span<const std::uint16_t> data, std::span<std::uint16_t> ecc) const;

  [[nodiscard]] int Degree() const { return degree_; }
  // Coefficient of x^power of the generator, for power in [0, Degree()); the x^Degree() coefficient is 1.
  [[nodiscard]] int Generator(int power) const { return generator_[power]; }

 private:
  int degree_;
  std::array<std::uint16_t, kMaxDegree> generator_{};  // by power of x
};

}  // namespace corvane
