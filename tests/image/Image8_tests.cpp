/*
 * Checks 8-bit image arithmetic on tiny images whose expected bytes can be worked out by hand.
 * Each test builds its own images, so the tests share no state and can run in any order. Where an
 * operation clips, pixels beside the target area are read as well, to show that they kept their
 * fill. The boolean results separate a call that was merely clipped from one that had nothing to
 * draw.
 */
#include "image/Image8.h"

#include <gtest/gtest.h>

#include "image/BlendKinds.h"

namespace gesk {
namespace {

TEST(CImage8, BlendAndLerpPixel) {
  CImage8 img(2, 1);
  img.Fill(100);
  img.BlendPixel(0, 0, 200, 128);  // (128 * 200 + 127 * 100) / 255
  EXPECT_EQ(img.GetPixel(0, 0), 150);
  img.LerpPixel(1, 0, 200, 128);
  EXPECT_EQ(img.GetPixel(1, 0), 150);
  img.LerpPixel(1, 0, 0, 0);  // opacity 0 leaves it
  EXPECT_EQ(img.GetPixel(1, 0), 150);
  img.BlendPixel(0, 0, 7, 255);
  EXPECT_EQ(img.GetPixel(0, 0), 7);
  img.BlendPixel(2, 0, 7, 255);  // outside
}

TEST(CImage8, AverageOfTwoByTwo) {
  CImage8 img(3, 2);
  img.Fill(0);
  img.SetPixel(0, 0, 1);
  img.SetPixel(1, 0, 2);
  img.SetPixel(0, 1, 3);
  img.SetPixel(1, 1, 7);
  // The sum 1 + 2 + 3 + 7 = 13 over 4 truncates to 3. Blocks starting at x = 2 or x = -1 reach
  // outside the three columns and give 0.
  EXPECT_EQ(img.Average2x2(0, 0), 3);
  EXPECT_EQ(img.Average2x2(2, 0), 0);
  EXPECT_EQ(img.Average2x2(-1, 0), 0);
}

TEST(CImage8, BitOperationsOnARectangle) {
  const struct {
    int op;
    uint8_t expected;
  } cases[] = {{0, 0x0A}, {1, 0xAF}, {2, 0xA5}, {3, 0x55}, {4, 0xAA}};
  for (const auto& c : cases) {
    CImage8 img(3, 3);
    img.Fill(0xAA);
    // Clips to columns 1..2 of row 0, so (2, 0) changes while its lower neighbour and (0, 0) keep
    // 0xAA. Op 4 leaves even the inside as it was.
    ASSERT_TRUE(img.BitOpRect(1, -1, 9, 2, c.op, 0x0F));
    EXPECT_EQ(img.GetPixel(2, 0), c.expected) << c.op;
    EXPECT_EQ(img.GetPixel(2, 1), 0xAA) << c.op;
    EXPECT_EQ(img.GetPixel(0, 0), 0xAA) << c.op;
  }
  CImage8 img(3, 3);
  EXPECT_FALSE(img.BitOpRect(0, 3, 3, 3, 0, 0));
  img.Fill(0xF0);
  ASSERT_TRUE(img.BitOpAll(3, 0));
  EXPECT_TRUE(img.IsAll(0x0F));
}

TEST(CImage8, UniformityWordWiseAndByteWise) {
  for (int w : {4, 3}) {  // 4 x 2 compares words, 3 x 2 bytes
    CImage8 img(w, 2);
    img.Fill(9);
    uint8_t v = 0;
    EXPECT_TRUE(img.IsUniform(v));
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(img.IsAll(9));
    // Only the very last pixel differs, so a scan that stops early would still report a uniform
    // image.
    img.SetPixel(w - 1, 1, 8);
    EXPECT_FALSE(img.IsUniform());
    EXPECT_FALSE(img.IsAll(9));
    img.Fill(0);
    EXPECT_TRUE(img.IsAllZero());
  }
}

TEST(CImage8, Spans) {
  CImage8 img(5, 2);
  img.Fill(0);
  // The ends come in reverse order and 9 lies past the edge; columns 3..4 remain.
  EXPECT_TRUE(img.LerpHSpan(9, 3, 0, 200, 255));
  EXPECT_EQ(img.GetPixel(2, 0), 0);
  EXPECT_EQ(img.GetPixel(3, 0), 200);
  EXPECT_EQ(img.GetPixel(4, 0), 200);
  EXPECT_FALSE(img.LerpHSpan(5, 9, 0, 200, 255));
  EXPECT_FALSE(img.LerpHSpan(0, 4, 2, 200, 255));
  EXPECT_TRUE(img.DrawHSpan(0.5, 2.0, 1, 255, 255));
  EXPECT_EQ(img.GetPixel(0, 1), 128);  // 255 - trunc(0.5 * 255)
  EXPECT_EQ(img.GetPixel(1, 1), 255);
  EXPECT_EQ(img.GetPixel(2, 1), 0);
  EXPECT_FALSE(img.DrawHSpan(0, 1, -1, 255, 255));
}

TEST(CImage8, BlitThroughADescriptor) {
  CImage8 coverage(2, 1), img(3, 1);
  coverage.SetPixel(0, 0, 255);
  coverage.SetPixel(1, 0, 0);
  img.Fill(10);
  TBltParam8 paint;
  paint.kind = BltKind::kPaintValue;
  paint.value = 99;
  ASSERT_TRUE(img.BlitImage(paint, 1, 0, coverage));
  EXPECT_EQ(img.GetPixel(0, 0), 10);
  EXPECT_EQ(img.GetPixel(1, 0), 99);
  EXPECT_EQ(img.GetPixel(2, 0), 10);  // zero coverage paints nothing
  CImage8 copy;
  ASSERT_TRUE(copy.CopyFrom(img));
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.GetPixel(1, 0), 99);
}

}  // namespace
}  // namespace gesk
