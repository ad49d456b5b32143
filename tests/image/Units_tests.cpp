/*
 * Checks conversions between resolutions, lengths and pixels, and the padding of bitmap rows to 4
 * bytes. A resolution of 0 gives a length of 0 instead of a division by zero.
 */
#include "image/Units.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(Units, Conversions) {
  EXPECT_EQ(DpmToDpi(11811), 300);
  EXPECT_EQ(DpmToDpi(0), 0);
  EXPECT_EQ(DpiToDpm(300), 11811);
  EXPECT_EQ(DpiToDpm(72), 2835);
  EXPECT_EQ(PixelToCm(600, 0), 0.0);
  EXPECT_EQ(PixelToInch(600, 0), 0.0);
  EXPECT_DOUBLE_EQ(PixelToInch(300, 600), 0.5);
  EXPECT_DOUBLE_EQ(PixelToCm(600, 600), 2.54);
  EXPECT_DOUBLE_EQ(InchToPixel(1.5, 600), 900.0);
  EXPECT_DOUBLE_EQ(CmToPixel(2.54, 600), 600.0);
  // The factor is held in extended precision.
  EXPECT_EQ(double(kInchPerCm), 1.0 / 2.54);
  EXPECT_NEAR(kInchPerCm * 2.54L, 1.0L, 1e-18L);
}

TEST(Units, DibRowLayout) {
  // The result is the number of bytes used in the last 4-byte group, 0 when it is full: 100 bits
  // take 13 bytes, so 1.
  const struct {
    int bits, rowBytes, padBits, result;
  } cases[] = {{24, 4, 8, 3},  {32, 4, 0, 0},  {1, 4, 31, 1},
               {10, 4, 22, 2}, {96, 12, 0, 0}, {100, 16, 28, 1},
               {0, 0, 0, 0},   {-8, 0, 0, 0},  {2147483647, 268435456, 1, 0}};
  for (const auto& c : cases) {
    int rowBytes = -1, padBits = -1;
    EXPECT_EQ(DibRowLayout(c.bits, rowBytes, padBits), c.result) << c.bits;
    EXPECT_EQ(rowBytes, c.rowBytes) << c.bits;
    EXPECT_EQ(padBits, c.padBits) << c.bits;
  }
}

}  // namespace
}  // namespace gesk
