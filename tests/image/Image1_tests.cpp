/*
 * Checks CImage1, an image of one bit per pixel whose rows are padded to whole bytes: bit access,
 * whole-image tests, 2x2 coverage and combining one image into another. Pixel x is bit x % 8 of
 * byte x / 8, counted from the lowest bit.
 */
#include "image/Image1.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CImage1, RowsArePaddedToWholeBytes) {
  CImage1 img;
  ASSERT_TRUE(img.Resize(10, 2));
  EXPECT_EQ(img.Stride(), 2);
  img.Fill(1);
  EXPECT_TRUE(img.IsAll(1));
  int bit = 0;
  EXPECT_TRUE(img.IsUniform(bit));
  EXPECT_EQ(bit, 1);
  // Only the visible bits set: the padding bits keep the answer false.
  img.Fill(0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) img.SetBit(x, y, 1);
  EXPECT_FALSE(img.IsAll(1));
  EXPECT_EQ(img.GetByteAt(1, 0), 0x03);
  img.SetByteAt(1, 0, 0xFF);
  img.SetByteAt(1, 1, 0xFF);
  EXPECT_TRUE(img.IsAll(1));
  img.SetByteAt(2, 0, 0);  // past the row: ignored
  EXPECT_EQ(img.GetByteAt(2, 0), 0);
}

TEST(CImage1, BitsAreLeastSignificantFirst) {
  CImage1 img;
  ASSERT_TRUE(img.Resize(16, 1));
  img.Fill(0);
  img.SetBit(9, 0, 3);  // low bit of the argument
  EXPECT_EQ(img.GetByteAt(1, 0), 0x02);
  int bit = -1;
  EXPECT_EQ(img.BitAddress(9, 0, bit), img.Bits() + 1);
  EXPECT_EQ(bit, 1);
  EXPECT_EQ(img.ByteAddress(16, 0), nullptr);
  // The bit is written only from an opacity of 128 up, so 127 leaves it clear.
  img.SetBitIfOpaque(0, 0, 1, 127);
  EXPECT_EQ(img.GetBit(0, 0), 0);
  img.SetBitIfOpaque(0, 0, 1, 128);
  EXPECT_EQ(img.GetBit(0, 0), 1);
  img.SetBit(9, 0, 0);
  EXPECT_EQ(img.GetBit(9, 0), 0);
}

TEST(CImage1, CoverageOfTwoByTwo) {
  CImage1 img;
  ASSERT_TRUE(img.Resize(8, 3));
  img.Fill(0);
  EXPECT_EQ(img.Coverage2x2(2, 0), 0);
  img.SetBit(2, 0, 1);
  img.SetBit(3, 0, 1);
  img.SetBit(2, 1, 1);
  // Each set pixel of the four adds 64, so three give 192. Four would give 256, which is held at
  // 255.
  EXPECT_EQ(img.Coverage2x2(2, 0), 192);
  EXPECT_EQ(img.Coverage2x2Unchecked(2, 0), 192);
  img.SetBit(3, 1, 1);
  EXPECT_EQ(img.Coverage2x2(2, 0), 255);
  EXPECT_EQ(img.Coverage2x2(2, 2), 0);  // the second row is outside: reads 0
  img.SetBit(2, 2, 1);
  EXPECT_EQ(img.Coverage2x2(2, 2), 64);
  img.Fill(1);
  EXPECT_EQ(img.Coverage2x2(4, 0), 255);
}

TEST(CImage1, BlitCombinesRuns) {
  CImage1 src, dst;
  ASSERT_TRUE(src.Resize(4, 1));
  ASSERT_TRUE(dst.Resize(12, 1));
  src.Fill(1);
  dst.Fill(0);
  TBltParam1 param;
  ASSERT_TRUE(dst.BlitImage(param, 6, 0, src));
  // Four set pixels starting at x = 6 cross a byte border: bits 6 and 7 of the first byte, bits 0
  // and 1 of the second.
  EXPECT_EQ(dst.GetByteAt(0, 0), 0xC0);
  EXPECT_EQ(dst.GetByteAt(1, 0), 0x03);
  param.kind = 3;  // xor
  // The xor flips pixels 7 and 8, which were set, so only 6 and 9 remain.
  ASSERT_TRUE(dst.Blit(param, 7, 0, src, 0, 0, 2, 1));
  EXPECT_EQ(dst.GetByteAt(0, 0), 0x40);
  EXPECT_EQ(dst.GetByteAt(1, 0), 0x02);
  // x = 12 is just past the last column, so nothing can be copied and the call returns false.
  EXPECT_FALSE(dst.CopyImage(12, 0, src));
}

}  // namespace
}  // namespace gesk
