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

// Each byte outside a well-formed sequence becomes U+FFFD; well-formed text
// is left as it is.
TEST(TextConvert, RepairUtf8ReplacesWhatIsNoUtf8) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\xE3\x81\x82\xF0\x9F\x98\x80\xEF\xBB\xBF", "a\xE3\x81\x82\xF0\x9F\x98\x80\xEF\xBB\xBF"},
      {"x\xE3y", "x" + r + "y"},            // a lead byte alone
      {"x\xE3\x81", "x" + r + r},           // cut short at the end
      {"\xC0\xAF", r + r},                  // overlong '/'
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\x80\xFF", r + r},                  // stray continuation, never a lead
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(RepairUtf8(text), c.in != c.out) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
}  // namespace gesk
