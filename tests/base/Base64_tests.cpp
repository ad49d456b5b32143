/*
 * Checks the encoder against fixed texts and the decoder against the encoder and a few hand-made
 * inputs. The decoder is lenient about characters but reports failure when there is no complete
 * group of four.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gesk {
namespace {

// Gives 11, 48, 85, 122 and so on, so that neighbouring bytes differ and a swapped or shifted byte
// shows up.
std::vector<uint8_t> Pattern(int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>((i * 37 + 11) & 255));
  return v;
}

TEST(Base64, EncodeMatchesReference) {
  // Expected texts from Python's base64 module.
  const char* const expected[] = {"",         "Cw==",     "CzA=",     "CzBV",
                                  "CzBVeg==", "CzBVep8=", "CzBVep/E", "CzBVep/E6Q=="};
  for (int n = 0; n < 8; ++n) {
    const std::vector<uint8_t> data = Pattern(n);
    EXPECT_EQ(Base64Encode(data.data(), n), expected[n]) << n;
  }
  EXPECT_EQ(Base64Encode("A", 1), "QQ==");

  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const std::string text = Base64Encode(all.data(), 256);
  // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters, the last
  // ending in two "=".
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(0, 16), "AAECAwQFBgcICQoL");
  EXPECT_EQ(text.substr(320), "8PHy8/T19vf4+fr7/P3+/w==");
  std::vector<uint8_t> back;
  ASSERT_TRUE(Base64Decode(text.data(), static_cast<int32_t>(text.size()), back));
  EXPECT_EQ(back, all);
}

TEST(Base64, DecodeRoundTripsEveryLength) {
  for (int n = 0; n < 40; ++n) {
    const std::vector<uint8_t> data = Pattern(n);
    const std::string text = Base64Encode(data.data(), n);
    std::vector<uint8_t> back;
    // The empty text is the one length that fails to decode, although it is what the encoder gives
    // for no bytes.
    EXPECT_EQ(Base64Decode(text.data(), static_cast<int32_t>(text.size()), back), n > 0) << n;
    if (n > 0) {
      EXPECT_EQ(back, data) << n;
    }
  }
}

TEST(Base64, DecodeRules) {
  std::vector<uint8_t> out{9, 9};
  EXPECT_FALSE(Base64Decode("QUJ", 3, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 9}));  // untouched

  ASSERT_TRUE(Base64Decode("QQ==", 4, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x41}));

  // A trailing part-group adds no bytes.
  ASSERT_TRUE(Base64Decode("QUJDRE", 6, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{'A', 'B', 'C'}));

  // Characters outside the alphabet take their 6 bits as 0; nothing is skipped.
  ASSERT_TRUE(Base64Decode("Q!==", 4, out));
  // Q is 16 and "!" counts as 0, so the byte is 16 << 2 = 0x40.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x40}));
  ASSERT_TRUE(Base64Decode("QU\nJ", 4, out));
  // The values 16, 20, 0 and 9 pack into 0x41, 0x40 and 0x09: the line break takes a place in the
  // group.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x41, 0x40, 0x09}));
}

}  // namespace
}  // namespace gesk
