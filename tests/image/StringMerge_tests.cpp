/*
 * Checks a byte buffer that grows by doubling and keeps zero bytes behind its content, so that the
 * data can be read as a C string at any time. The tests append text, integers and raw bytes, then
 * compare length, allocated size and content. They also cover alignment, reset, a source inside
 * the buffer itself and a size that has to be refused.
 */
#include "image/StringMerge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gesk {
namespace {

// Every byte after the content, up to the end of the block, is zero.
bool TailIsZero(const CStringMerge& s) {
  for (uint32_t i = s.GetLength(); i < s.GetAllocated(); ++i)
    if (s.GetData()[i] != 0) return false;
  return true;
}

TEST(CStringMerge, GrowsFromSixteenByDoubling) {
  CStringMerge s;
  EXPECT_EQ(s.GetAllocated(), 16u);
  const char fifteen[] = "abcdefghijklmno";
  s.Append(fifteen, 15);
  EXPECT_EQ(s.GetAllocated(), 16u);  // room left for the zero byte
  EXPECT_TRUE(TailIsZero(s));
  // 16 bytes of content need a 17th for the zero, so the block doubles although the content alone
  // would fit.
  s.AppendByte('p');
  EXPECT_EQ(s.GetAllocated(), 32u);
  EXPECT_EQ(s.GetLength(), 16u);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "abcdefghijklmnop");
  EXPECT_TRUE(TailIsZero(s));
  std::string big(100, 'x');
  s.Append(big.data(), big.size());
  // 16 + 100 + 1 = 117 bytes, so 32 doubles twice to 128.
  EXPECT_EQ(s.GetAllocated(), 128u);
  EXPECT_TRUE(TailIsZero(s));
}

TEST(CStringMerge, AppendsTextAndLittleEndianValues) {
  CStringMerge s;
  s.AppendString("abc");
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(s.GetData()[3], 0);
  s.AppendNewLine();
  s.AppendInt32(0x11223344);
  s.AppendInt16(0xA1B2);
  s.AppendByte(0x7F);
  // Values go in low byte first and without padding: the 32-bit one starts at offset 5.
  const uint8_t expected[] = {'a', 'b', 'c', '\r', '\n', 0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 0x7F};
  ASSERT_EQ(s.GetLength(), sizeof expected);
  EXPECT_EQ(0, std::memcmp(s.GetData(), expected, sizeof expected));
}

TEST(CStringMerge, AlignToTwoOrFourOnly) {
  CStringMerge s;
  s.AppendString("12345");
  // An alignment other than 2 or 4 leaves the length alone.
  s.AlignTo(3);
  EXPECT_EQ(s.GetLength(), 5u);
  s.AlignTo(4);
  EXPECT_EQ(s.GetLength(), 8u);
  EXPECT_EQ(s.GetData()[5], 0);
  s.AlignTo(4);
  EXPECT_EQ(s.GetLength(), 8u);
  s.AppendByte(1);
  s.AlignTo(2);
  EXPECT_EQ(s.GetLength(), 10u);
}

TEST(CStringMerge, ResetLeavesSixteenZeroBytes) {
  CStringMerge s;
  // 100 bytes make the block outgrow its first 16, so Reset has something to give back.
  for (int i = 0; i < 10; ++i) s.AppendString("some text ");
  s.Reset();
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.GetAllocated(), 16u);
  EXPECT_TRUE(TailIsZero(s));
}

TEST(CStringMerge, AppendsItsOwnContent) {
  // The block moves while it grows; the source inside it must still be read.
  CStringMerge s;
  s.AppendString("0123456789");
  s.Append(s.GetData(), s.GetLength());
  // Copies bytes 5 to 14 of the 20 now held, a source that starts in the middle of the content.
  s.Append(s.GetData() + 5, 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "012345678901234567895678901234");
  EXPECT_EQ(s.GetLength(), 30u);
}

TEST(CStringMerge, ImpossibleAppendFailsAndKeepsContent) {
  CStringMerge s;
  s.AppendString("keep");
  const char byte = 'x';
  // Only one byte stands behind the pointer, so the refusal has to come before anything is copied.
  EXPECT_FALSE(s.Append(&byte, size_t(1) << 33));
  EXPECT_EQ(s.GetLength(), 4u);
  EXPECT_EQ(s.GetAllocated(), 16u);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "keep");
}

}  // namespace
}  // namespace gesk
