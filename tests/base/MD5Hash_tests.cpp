/*
 * Checks MD5 digests against known values, through the one-call Md5HexOfString and through a
 * CMD5Hash object whose result is read as four state words or as hex text.
 */
#include "base/MD5Hash.h"

#include <gtest/gtest.h>

#include <string>

namespace gesk {
namespace {

TEST(CMD5Hash, Rfc1321Vectors) {
  const struct {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5HexOfString(c.text), c.hex) << c.text;
}

// Padding adds a 0x80 byte and an 8-byte length, so 55 bytes fill one 64-byte block exactly (55 +
// 1 + 8) while 56 need a second. The lengths 63, 64 and 65 straddle the end of the block itself.
TEST(CMD5Hash, LengthsAroundTheBlockEdge) {
  // Expected digests from Python's hashlib over bytes (i * 7 + 3) & 255.
  const struct {
    int length;
    const char* hex;
  } cases[] = {{55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
               {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
               {65, "70bd662e7aefbda85a0f7244167b7897"},  {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
               {1000, "10046f077f2082ac19676b8079f1cb1a"}};
  for (const auto& c : cases) {
    std::string data;
    // The bytes start 3, 10, 17 and wrap at 256. At i = 219 the value is 0, so the 1000-byte case
    // also needs a hash that goes by length and not by a terminator.
    for (int i = 0; i < c.length; ++i) data += static_cast<char>((i * 7 + 3) & 255);
    EXPECT_EQ(Md5HexOfString(data), c.hex) << c.length;
  }
}

TEST(CMD5Hash, StateAndRepeatedDigests) {
  CMD5Hash hash;
  EXPECT_TRUE(hash.Digest("abc", 3));
  uint32_t a, b, c, d;
  hash.GetState(a, b, c, d);
  EXPECT_EQ(a, 0x98500190u);  // first digest bytes 90 01 50 98, little-endian
  // Each digest starts afresh.
  EXPECT_TRUE(hash.Digest("", 0));
  EXPECT_EQ(hash.HexDigest(), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace gesk
