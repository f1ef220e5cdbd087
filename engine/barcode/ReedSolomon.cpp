#include "barcode/ReedSolomon.h"

#include <algorithm>
#include <cassert>

namespace corvane {

ReedSolomonEncoder::ReedSolomonEncoder(const GaloisField256& field, int degree, int firstRoot)
    : field_(&field), degree_(degree) {
  assert(degree >= 1 && degree <= kMaxDegree && firstRoot >= 0 && firstRoot <= 255);
  // Multiply out (x - alpha^(firstRoot+i)) one factor at a time; minus is plus in GF(2^8).
  // coefficients[0..n] hold the product so far, highest first, with coefficients[0] = 1.
  std::array<std::uint8_t, kMaxDegree + 1> coefficients{};
  coefficients[0] = 1;
  for (int i = 0; i < degree; ++i) {
    const std::uint8_t root = field.Power(firstRoot + i);
    for (int j = i + 1; j >= 1; --j)
      coefficients[j] = static_cast<std::uint8_t>(coefficients[j] ^ field.Multiply(coefficients[j - 1], root));
  }
  for (int j = 0; j < degree; ++j) {
    const std::uint8_t coefficient = coefficients[j + 1];
    generatorLog_[j] = coefficient == 0 ? 0 : static_cast<std::uint8_t>(field.Logarithm(coefficient));
    generatorNonZero_[j] = coefficient == 0 ? 0x00 : 0xFF;
  }
}

void ReedSolomonEncoder::Encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> ecc) const {
  assert(static_cast<int>(ecc.size()) == degree_);
  // Linear-feedback shift register: after each data codeword, ecc holds the remainder so far.
  // Each step shifts the register by one and adds factor * g(x); a zero factor only shifts.
  std::fill(ecc.begin(), ecc.end(), std::uint8_t{0});
  const int last = degree_ - 1;
  for (const std::uint8_t codeword : data) {
    const std::uint8_t factor = static_cast<std::uint8_t>(codeword ^ ecc[0]);
    if (factor == 0) {
      std::copy(ecc.begin() + 1, ecc.end(), ecc.begin());
      ecc[last] = 0;
      continue;
    }
    const int factorLog = field_->Logarithm(factor);
    for (int j = 0; j < last; ++j)
      ecc[j] =
          static_cast<std::uint8_t>(ecc[j + 1] ^ (field_->Power(generatorLog_[j] + factorLog) & generatorNonZero_[j]));
    ecc[last] = static_cast<std::uint8_t>(field_->Power(generatorLog_[last] + factorLog) & generatorNonZero_[last]);
  }
}

}  // namespace corvane
