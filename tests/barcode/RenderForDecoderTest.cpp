// The shared render helpers themselves, checked with hand-made symbols so that a fault in the
// helper is not mistaken for a fault in a builder.
#include "barcode/RenderForDecoder.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(RenderForDecoder, MatrixImageHasQuietZoneAndScale) {
  const auto image = decoder_test::RenderMatrix({"10", "01"}, 1, 2);
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 8);
  auto at = [&](int x, int y) { return image.pixels[y * image.width + x]; };
  EXPECT_EQ(at(0, 0), decoder_test::kLight);  // quiet zone
  EXPECT_EQ(at(2, 2), decoder_test::kDark);   // module (0, 0)
  EXPECT_EQ(at(3, 3), decoder_test::kDark);
  EXPECT_EQ(at(4, 2), decoder_test::kLight);  // module (0, 1)
  EXPECT_EQ(at(5, 5), decoder_test::kDark);   // module (1, 1)
}

TEST(RenderForDecoder, LinearImageDecodes) {
  // EAN-8 96385074: start, left digits 9 6 3 8 (odd parity), centre, right digits 5 0 7 4, end.
  const std::string modules =
      "101"
      "0001011"
      "0101111"
      "0111101"
      "0110111"
      "01010"
      "1001110"
      "1110010"
      "1000100"
      "1011100"
      "101";
  const auto image = decoder_test::RenderLinear(modules, 10, 2, 40);
  EXPECT_EQ(image.width, (67 + 20) * 2);
  EXPECT_EQ(decoder_test::DecodeBytes(image, ZXing::BarcodeFormat::EAN8), "96385074");
}

}  // namespace
}  // namespace corvane
