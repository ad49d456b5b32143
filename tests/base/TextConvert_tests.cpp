#include "base/TextConvert.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TextConvert, ShiftJisRoundTripsThroughUtf8AndUtf16) {
  const std::string sjis = "\x83\x8C\x83\x43\x83\x84\x81\x5B 1";  // "レイヤー 1"
  const std::string utf8 = "\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC 1";
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
  EXPECT_EQ(Utf8ToSjis(utf8), sjis);
  EXPECT_EQ(WideToSjis(Utf8ToUnicodeString(utf8)), sjis);
  EXPECT_EQ(Utf8ToSjis("\xF0\x9F\x98\x80"), "??");
}

TEST(TextConvert, FileSystemTextIsUtf8) {
  EXPECT_EQ(WideToOem(u""), "");
  EXPECT_EQ(Utf8ToOem(""), "");
  EXPECT_EQ(WideToOem(u"/tmp/\x65E5.png"), "/tmp/\xE6\x97\xA5.png");
  EXPECT_EQ(Utf8ToOem("/tmp/\xE6\x97\xA5.png"), "/tmp/\xE6\x97\xA5.png");
}

}  // namespace
}  // namespace gesk
