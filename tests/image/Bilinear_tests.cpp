/*
 * Checks that bilinear weights are whole numbers summing to 255 and that 16.16 positions split
 * into pixel and fraction by flooring.
 */
#include "image/Bilinear.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(BilinearWeights, KnownPointsAndSumOf255) {
  const TBilinearWeights w0 = BilinearWeights(0, 0);
  EXPECT_EQ(w0.w00, 255);
  EXPECT_EQ(w0.w10 + w0.w01 + w0.w11, 0);
  const TBilinearWeights wh = BilinearWeights(128, 128);
  // 255 has no even four-way split, so the weights differ slightly to keep the sum exact.
  EXPECT_EQ(wh.w00, 63);
  EXPECT_EQ(wh.w10, 63);
  EXPECT_EQ(wh.w01, 64);
  EXPECT_EQ(wh.w11, 65);
  // Both strides divide 255, so the extreme fractions are included.
  for (int ax = 0; ax < 256; ax += 5) {
    for (int ay = 0; ay < 256; ay += 3) {
      const TBilinearWeights w = BilinearWeights(ax, ay);
      ASSERT_EQ(w.w00 + w.w10 + w.w01 + w.w11, 255);
      ASSERT_GE(w.w11, 0);
    }
  }
}

TEST(BilinearWeights, FixedPositionsFloorNegatives) {
  EXPECT_EQ(FixedPixel(-1), -1);
  // -1 is pixel -1 plus 65535/65536, hence fraction 255.
  EXPECT_EQ(FixedFraction(-1), 255);
  EXPECT_EQ(FixedPixel(3 * 65536 + 32768), 3);
  EXPECT_EQ(FixedFraction(3 * 65536 + 32768), 128);
}

}  // namespace
}  // namespace gesk
