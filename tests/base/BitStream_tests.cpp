/*
 * Exercises a growable buffer that is written and read through a single position made of a byte
 * count and a bit offset. GetSize reports the whole bytes of that position rather than the
 * furthest write, so a Rewind has to come between writing and reading. Writes enlarge the buffer
 * in steps, while reads are limited by the capacity and leave the position alone when they fail.
 */
#include "base/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace gesk {
namespace {

std::vector<uint8_t> Bytes(const CBitStream& s, int from, int count) {
  return std::vector<uint8_t>(s.GetData() + from, s.GetData() + from + count);
}

TEST(CBitStream, WriteInt32IsLittleEndianAndGrowsByTheStep) {
  CBitStream s(1024);
  ASSERT_TRUE(s.WriteInt32(0x12345678));
  EXPECT_EQ(s.GetCapacity(), 1024);
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(Bytes(s, 0, 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  s.Rewind();
  EXPECT_EQ(s.ReadInt32(), 0x12345678);
  EXPECT_EQ(s.GetSize(), 4);
}

TEST(CBitStream, LargeWritesGrowByWholeSteps) {
  const struct {
    // The capacities fit bytes / step + 1 whole steps: 2500 / 1024 + 1 = 3 steps, and exactly 1024
    // bytes already take two.
    int bytes, capacity;
  } cases[] = {{2500, 3072}, {1024, 2048}, {1023, 1024}, {1, 1024}};
  for (const auto& c : cases) {
    CBitStream s(1024);
    std::vector<uint8_t> data(c.bytes, 0xAB);
    ASSERT_TRUE(s.WriteBytes(data.data(), c.bytes));
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.bytes;
    EXPECT_EQ(s.GetSize(), c.bytes);
  }
}

TEST(CBitStream, ReservedBytesReadAsZero) {
  CBitStream s(16);
  const uint8_t one = 0xFF;
  ASSERT_TRUE(s.WriteBytes(&one, 1));
  EXPECT_EQ(Bytes(s, 1, 15), std::vector<uint8_t>(15, 0));
  std::vector<uint8_t> more(20, 0xFF);
  ASSERT_TRUE(s.WriteBytes(more.data(), 20));  // grows through realloc
  // Growth is added to the old capacity: 20 / 16 + 1 = 2 steps on top of 16 give 48, although 21
  // bytes would fit in 32.
  ASSERT_EQ(s.GetCapacity(), 48);
  EXPECT_EQ(Bytes(s, 21, 27), std::vector<uint8_t>(27, 0));
  s.Rewind();
  // Bytes 40 to 43 were never written but lie within the capacity, so the read succeeds and finds
  // zeros.
  ASSERT_TRUE(s.SeekBytes(40));
  EXPECT_EQ(s.ReadInt32(), 0);
}

TEST(CBitStream, PadTo4Bytes) {
  // A position that is already a multiple of four stays where it is, with no extra four bytes.
  const struct {
    int position;
    bool ones;
    int end;
    uint8_t fill;
  } cases[] = {{5, false, 8, 0x00}, {8, false, 8, 0}, {6, true, 8, 0xFF}, {7, true, 8, 0xFF}};
  for (const auto& c : cases) {
    CBitStream s(64);
    std::vector<uint8_t> data(c.position, 0x55);
    ASSERT_TRUE(s.WriteBytes(data.data(), c.position));
    ASSERT_TRUE(s.PadTo4Bytes(c.ones));
    EXPECT_EQ(s.GetSize(), c.end) << c.position;
    for (int i = c.position; i < c.end; ++i) EXPECT_EQ(s.GetData()[i], c.fill) << c.position;
  }
}

TEST(CBitStream, BitsAreLeastSignificantFirst) {
  CBitStream s(16);
  ASSERT_TRUE(s.WriteBitsOf(5, 3));
  ASSERT_TRUE(s.WriteBitsOf(1, 1));
  // 5 fills bits 0 to 2 with 101 and the single 1 goes to bit 3, giving 1101 = 0x0D. The size
  // stays 0 until the byte is complete.
  EXPECT_EQ(s.GetData()[0] & 0x0F, 0x0D);
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetBitOffset(), 4);
  ASSERT_TRUE(s.FlushBits(true));
  // Flushing with ones sets the four unused high bits, so 0x0D becomes 0xFD.
  EXPECT_EQ(s.GetData()[0], 0xFD);
  EXPECT_EQ(s.GetSize(), 1);
  EXPECT_EQ(s.GetBitOffset(), 0);

  // Whole values written across byte edges read back the same way.
  ASSERT_TRUE(s.WriteBitsOf(1, 3));
  ASSERT_TRUE(s.WriteInt32(-123456789));
  const uint8_t block[3] = {1, 2, 3};
  ASSERT_TRUE(s.WriteBytes(block, 3));
  ASSERT_TRUE(s.PadTo4Bytes(false));
  s.Rewind();
  ASSERT_TRUE(s.SeekBytes(1));
  uint8_t head = 0;
  ASSERT_TRUE(s.ReadBits(&head, 3));
  EXPECT_EQ(head, 1);
  EXPECT_EQ(s.ReadInt32(), -123456789);
  uint8_t back[3] = {};
  ASSERT_TRUE(s.ReadBytes(back, 3));
  EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CBitStream, ReadsStopAtTheCapacity) {
  CBitStream s(8);
  ASSERT_TRUE(s.WriteInt32(0x01020304));
  ASSERT_TRUE(s.WriteInt32(0x05060708));
  ASSERT_EQ(s.GetCapacity(), 8);

  s.Rewind();
  ASSERT_TRUE(s.SeekBytes(6));
  // Four bytes from 6 would end at 10, past the capacity of 8. The result is 0, the same as a
  // stored zero, so only the unmoved position shows the failure.
  EXPECT_EQ(s.ReadInt32(), 0);
  EXPECT_EQ(s.GetSize(), 6);

  // At a bit offset the 32 bits span five bytes, one past the capacity.
  s.Rewind();
  ASSERT_TRUE(s.SeekBits(4 * 8 + 4));
  ASSERT_EQ(s.GetCapacity(), 8);
  EXPECT_EQ(s.ReadInt32(), 0);
  uint8_t out[4] = {};
  EXPECT_FALSE(s.ReadBytes(out, 4));
  // The position is bit 36 of 64: 29 bits would end at 65, while the 28 read below end exactly at
  // 64.
  EXPECT_FALSE(s.ReadBits(out, 29));
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.GetBitOffset(), 4);
  uint32_t bits = 0;
  EXPECT_TRUE(s.ReadBits(&bits, 28));
  EXPECT_EQ(bits, 0x0506070u);  // 0x05060708 >> 4

  CBitStream empty(16);
  EXPECT_EQ(empty.ReadInt32(), 0);
  EXPECT_FALSE(empty.ReadBytes(out, 1));
  EXPECT_FALSE(empty.ReadBits(out, 1));
  // A count of zero is refused by the bit calls but accepted by WriteBytes.
  EXPECT_FALSE(s.ReadBits(out, 0));
  EXPECT_TRUE(s.WriteBytes(out, 0));
  EXPECT_FALSE(s.WriteBits(out, 0));
}

TEST(CBitStream, SeeksAndAlignment) {
  CBitStream s(16);
  ASSERT_TRUE(s.SeekBits(1));
  // Seeking to before the start stops at 0 and still reports success.
  ASSERT_TRUE(s.SeekBits(-3));
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetBitOffset(), 0);

  ASSERT_TRUE(s.SeekBits(5 * 8 + 3));
  ASSERT_TRUE(s.AlignTo(4));
  EXPECT_EQ(s.GetSize(), 8);
  EXPECT_EQ(s.GetBitOffset(), 0);

  // The position is 64 bits, and 64 - 11 = 53 = 6 * 8 + 5.
  ASSERT_TRUE(s.SeekBits(-11));  // borrows a byte
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.GetBitOffset(), 5);
  ASSERT_TRUE(s.SeekBytes(-100));
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetBitOffset(), 0);

  s.Clear();
  EXPECT_EQ(s.GetCapacity(), 0);
  EXPECT_EQ(s.GetData(), nullptr);
}

}  // namespace
}  // namespace gesk
