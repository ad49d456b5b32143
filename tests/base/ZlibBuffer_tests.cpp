/*
 * Packs 5000 repetitive bytes with the zlib wrapper and unpacks them again, then checks that a
 * short target, a cut stream and a damaged stream are each refused.
 */
#include "base/ZlibBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace gesk {
namespace {

TEST(ZlibBuffer, RoundTripsAndNeedsRoomForTheWholeStream) {
  std::vector<uint8_t> source(5000);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i % 13);
  std::vector<uint8_t> packed(source.size() + 65536);
  // Starts non-zero, so the later checks show that the call itself wrote the length.
  size_t packedLength = 99;
  ASSERT_TRUE(
      ZlibDeflateBuffer(source.data(), source.size(), packed.data(), packedLength, packed.size()));
  ASSERT_GT(packedLength, 0u);

  std::vector<uint8_t> out(source.size());
  size_t outLength = 0;
  ASSERT_TRUE(ZlibInflateBuffer(packed.data(), packedLength, out.data(), outLength, out.size()));
  EXPECT_EQ(outLength, source.size());
  EXPECT_EQ(out, source);

  // One byte too small, a truncated stream, a damaged one: false, length 0.
  outLength = 99;
  EXPECT_FALSE(
      ZlibInflateBuffer(packed.data(), packedLength, out.data(), outLength, out.size() - 1));
  EXPECT_EQ(outLength, 0u);
  EXPECT_FALSE(
      ZlibInflateBuffer(packed.data(), packedLength - 1, out.data(), outLength, out.size()));
  EXPECT_EQ(outLength, 0u);
  // Byte 2 is the first after the two-byte zlib header, so the damage lands in the compressed
  // data.
  packed[2] ^= 0xFF;
  EXPECT_FALSE(ZlibInflateBuffer(packed.data(), packedLength, out.data(), outLength, out.size()));

  // A target too small for the compressed stream.
  EXPECT_FALSE(ZlibDeflateBuffer(source.data(), source.size(), packed.data(), packedLength, 8));
  // The length still held the first stream's size, so 0 proves the failed call reset it.
  EXPECT_EQ(packedLength, 0u);
}

}  // namespace
}  // namespace gesk
