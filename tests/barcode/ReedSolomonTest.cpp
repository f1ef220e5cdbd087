// The shared Reed-Solomon encoder, checked against a deliberately naive second implementation
// (bitwise field multiplication, generator multiplied out as polynomials, schoolbook long division)
// for every block shape that the QR Code and Data Matrix builders use.
#include "barcode/ReedSolomon.h"
#include "barcode/datamatrix/DataMatrix.h"
#include "barcode/qr/QrCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace corvane {
namespace {

using Poly = std::vector<std::uint8_t>;  // highest coefficient first

std::uint8_t naive_multiply(std::uint8_t a, std::uint8_t b, unsigned primitive) {
  unsigned product = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (b & (1u << bit)) product ^= static_cast<unsigned>(a) << bit;
  for (int bit = 15; bit >= 8; --bit)
    if (product & (1u << bit)) product ^= primitive << (bit - 8);
  return static_cast<std::uint8_t>(product);
}

std::uint8_t naive_power(int exponent, unsigned primitive) {
  std::uint8_t value = 1;
  for (int i = 0; i < exponent; ++i) value = naive_multiply(value, 2, primitive);
  return value;
}

Poly naive_ecc(const Poly& data, int degree, int firstRoot, unsigned primitive) {
  Poly generator{1};
  for (int i = 0; i < degree; ++i) {
    const Poly factor{1, naive_power(firstRoot + i, primitive)};
    Poly product(generator.size() + 1, 0);
    for (std::size_t a = 0; a < generator.size(); ++a)
      for (std::size_t b = 0; b < factor.size(); ++b)
        product[a + b] ^= naive_multiply(generator[a], factor[b], primitive);
    generator = product;
  }
  Poly dividend = data;
  dividend.resize(data.size() + degree, 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t lead = dividend[i];
    for (std::size_t j = 0; j < generator.size(); ++j) dividend[i + j] ^= naive_multiply(generator[j], lead, primitive);
  }
  return Poly(dividend.end() - degree, dividend.end());
}

struct BlockShape {
  int dataCodewords;
  int eccCodewords;
};

void expect_matches_naive(const GaloisField256& field, unsigned primitive, int firstRoot,
                          const std::vector<BlockShape>& shapes) {
  std::mt19937 random(20240611);
  for (const BlockShape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << "data " << shape.dataCodewords << ", ecc " << shape.eccCodewords);
    const ReedSolomonEncoder encoder(field, shape.eccCodewords, firstRoot);
    for (int trial = 0; trial < 5; ++trial) {
      Poly data(shape.dataCodewords);
      for (auto& codeword : data) codeword = static_cast<std::uint8_t>(random() & 0xFF);
      if (trial == 0) std::fill(data.begin(), data.end(), std::uint8_t{0xFF});
      Poly ecc(shape.eccCodewords);
      encoder.Encode(data, ecc);
      EXPECT_EQ(ecc, naive_ecc(data, shape.eccCodewords, firstRoot, primitive));
    }
  }
}

TEST(ReedSolomon, QrBlocksMatchNaiveDivision) {
  std::vector<BlockShape> shapes;
  for (int version = 1; version <= qr_full::kMaxVersion; ++version)
    for (const qr_full::QrLevelBlocks& level : qr_full::s_qr_versions[version].levels)
      for (const qr_full::QrBlockGroup& group : {level.first, level.second})
        if (group.blocks > 0) shapes.push_back({group.dataCodewords, group.totalCodewords - group.dataCodewords});
  expect_matches_naive(kQrField, 285, 0, shapes);
}

TEST(ReedSolomon, DataMatrixBlocksMatchNaiveDivision) {
  std::vector<BlockShape> shapes;
  // Interleaved blocks hold every blocks-th data codeword, so the longest holds the count rounded up.
  for (const auto& size : dm_full::s_sizes)
    shapes.push_back({(size.dataCodewords + size.blocks - 1) / size.blocks, size.eccCodewords / size.blocks});
  expect_matches_naive(kDataMatrixField, 301, 1, shapes);
}

TEST(ReedSolomon, FieldTablesMatchBitwiseMultiplication) {
  for (unsigned primitive : {285u, 301u}) {
    const GaloisField256 field(primitive);
    for (int a = 0; a < 256; a += 7)
      for (int b = 0; b < 256; ++b)
        ASSERT_EQ(field.Multiply(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)),
                  naive_multiply(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), primitive))
            << "field " << primitive << ": " << a << " * " << b;
  }
}

}  // namespace
}  // namespace corvane
