/*
 * Checks the byte exchanges on pixels, on words and on raw memory.
 */
#include "image/ByteOrder.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(ByteOrder, ColorRefExchangesRedAndBlue) {
  uint32_t v = 0x80112233;
  ColorRefToPixel(v);
  // Red 0x11 and blue 0x33 change places; the top byte 0x80 and green stay.
  EXPECT_EQ(v, 0x80332211u);
  PixelToColorRef(v);
  EXPECT_EQ(v, 0x80112233u);
}

TEST(ByteOrder, ByteSwapOnlyForTwoFourEight) {
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ByteSwap(b, 3);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 3);
  ByteSwap(b, 2);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 1);
  // The calls build on one buffer: the two-byte swap left 2, 1, 3 to 8, so reversing eight bytes
  // puts that 2 last.
  ByteSwap(b, 8);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[7], 2);
  EXPECT_EQ(Swap16(0x1234), 0x3412);
  EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(Swap16If(0x1234, false), 0x1234);
  EXPECT_EQ(Swap32If(int32_t(0x12345678), true), int32_t(0x78563412));
  EXPECT_EQ(Swap32If(0x12345678u, false), 0x12345678u);
  EXPECT_EQ(MakeWord16(0x34, 0x12), 0x1234);
}

}  // namespace
}  // namespace gesk
