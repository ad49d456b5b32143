/*
 * Checks the bit mask table and the routines that read, write, reverse and combine runs of bits,
 * numbered from the lowest bit of each byte. The span combiner is compared with a slow version
 * built on TestBit and PutBit, so those two are also checked on their own.
 */
#include "image/BitTable.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <vector>

namespace gesk {
namespace {

TEST(BitTable, EntriesAtTheirIndices) {
  const uint32_t* t = BitMaskTable1();
  // Four groups of eight: single bits, masks of the bits below i, masks from bit i upwards, and
  // masks up to and including bit i.
  const uint32_t head[32] = {1,   2,   4,   8,   16,  32,  64,  128, 0, 1, 3, 7,  15, 31, 63,  127,
                             255, 254, 252, 248, 240, 224, 192, 128, 1, 3, 7, 15, 31, 63, 127, 255};
  for (int i = 0; i < 32; ++i) EXPECT_EQ(t[i], head[i]) << i;
  for (int v = 0; v < 256; ++v) EXPECT_EQ(t[kBitCount8 + v], std::bitset<8>(v).count()) << v;
  for (int v = 0; v < 16; ++v) EXPECT_EQ(t[kBitCount4 + v], std::bitset<4>(v).count()) << v;
  EXPECT_EQ(t[kBitCount2 + 0], 0u);
  EXPECT_EQ(t[kBitCount2 + 3], 2u);
}

TEST(BitTable, TestPutAndReverse) {
  uint8_t buf[2] = {0, 0};
  PutBit(buf, 9, true);
  // Bit 9 is bit 1 of byte 1, hence 0x02.
  EXPECT_EQ(buf[1], 0x02);
  EXPECT_TRUE(TestBit(buf, 9));
  EXPECT_FALSE(TestBit(buf, 8));
  PutBit(buf, 9, false);
  EXPECT_EQ(buf[1], 0);
  uint8_t b = 0x01;
  ReverseBitOrder(b);
  EXPECT_EQ(b, 0x80);
  b = 0xC2;
  ReverseBitOrder(b);
  EXPECT_EQ(b, 0x43);
}

// Reference: the run combined one bit at a time.
void CombineSlowly(const uint8_t* src, size_t sb, size_t n, uint8_t* dst, size_t tb, int op) {
  for (size_t i = 0; i < n; ++i) {
    // Both bits are read before the write. An unknown op leaves r equal to the target bit.
    const bool s = TestBit(src, sb + i), t = TestBit(dst, tb + i);
    bool r = t;
    switch (op) {
      case 0:
        r = s;
        break;
      case 1:
        r = t && s;
        break;
      case 2:
        r = t || s;
        break;
      case 3:
        r = t && !s;
        break;
      case 4:
        r = t != s;
        break;
    }
    PutBit(dst, tb + i, r);
  }
}

TEST(BitTable, CombineBitSpanMatchesBitByBit) {
  const uint8_t src[6] = {0xA5, 0x3C, 0xF0, 0x0F, 0x99, 0x66};
  // Op 5 is unknown on purpose and must change nothing.
  for (int op = 0; op <= 5; ++op)
    for (size_t sb = 0; sb < 9; ++sb)
      for (size_t tb = 0; tb < 9; ++tb)
        for (size_t n = 0; n <= 30; ++n) {
          // The target is fresh for every run, and comparing all six bytes also catches changes
          // outside it. The longest run ends before bit 38 of 48.
          uint8_t a[6] = {0x5A, 0xC3, 0x0F, 0xF0, 0x66, 0x99}, b[6];
          std::memcpy(b, a, 6);
          CombineBitSpan(src, sb, n, a, tb, op);
          CombineSlowly(src, sb, n, b, tb, op);
          ASSERT_EQ(0, std::memcmp(a, b, 6)) << op << " " << sb << " " << tb << " " << n;
        }
}

TEST(BitTable, CombineTouchesOnlyTheRunBytes) {
  // Twelve bits from source bit 5 to target bit 6: target bits 6..17 only,
  // with buffers sized exactly to the run so any stray access is caught.
  std::vector<uint8_t> src(3, 0xFF);  // source bits 5..16
  std::vector<uint8_t> dst(3, 0x00);  // target bits 6..17
  CombineBitSpan(src.data(), 5, 12, dst.data(), 6, kBitReplace);
  EXPECT_EQ(dst[0], 0xC0);
  EXPECT_EQ(dst[1], 0xFF);
  EXPECT_EQ(dst[2], 0x03);
}

TEST(BitTable, FillBitSpan) {
  uint8_t a[3] = {0xFF, 0xFF, 0xFF};
  FillBitSpan(a, 3, 10, false, kBitReplace);  // bits 3..12
  // Bits 3 to 7 are cleared here and bits 0 to 4 of the next byte, leaving 0x07 and 0xE0.
  EXPECT_EQ(a[0], 0x07);
  EXPECT_EQ(a[1], 0xE0);
  EXPECT_EQ(a[2], 0xFF);
  FillBitSpan(a, 0, 24, false, kBitAndNot);  // op 3 with flag 0 changes nothing
  EXPECT_EQ(a[0], 0x07);
  FillBitSpan(a, 4, 8, true, kBitXor);
  // Bits 4 to 11 flip: 0x07 ^ 0xF0 = 0xF7 and 0xE0 ^ 0x0F = 0xEF.
  EXPECT_EQ(a[0], 0xF7);
  EXPECT_EQ(a[1], 0xEF);
  FillBitSpan(a, 0, 24, true, 9);  // unknown op
  EXPECT_EQ(a[2], 0xFF);
}

}  // namespace
}  // namespace gesk
