/*
 * Checks the text forms of numbers and booleans and the way back, mostly through tables of input
 * and expected output. The edges matter most: the ends of the int range, widths out of range, text
 * that is no boolean, and bytes outside ASCII.
 */
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace gesk {
namespace {

TEST(TextHelpers, IntegersAsPercentD) {
  // The lowest int is written as a difference because 2147483648 does not fit an int before the
  // minus applies.
  const struct {
    int in;
    const char* out;
  } cases[] = {{-5, "-5"}, {0, "0"}, {123456, "123456"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IntToString(c.in), c.out);
    EXPECT_EQ(ToStringLexical(c.in), c.out);
  }
}

TEST(TextHelpers, RealToStringSixSignificantDigits) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0.5, "0.5"},         {1234567.0, "1.23457e+06"}, {100.0, "100"},
               {0.00001, "1e-05"},   {-2.25, "-2.25"},           {0.0, "0"},
               {123456.0, "123456"}, {1.0 / 3.0, "0.333333"}};
  for (const auto& c : cases) EXPECT_EQ(RealToString(c.in), c.out) << c.in;
}

TEST(TextHelpers, RealToFixedStringUsesFewestDecimals) {
  // n is the most decimals allowed. 2.0 needs none and gives "2", but 2.9999999 is not whole, so
  // it keeps both places and rounds to "3.00". A tiny negative gives "0" without a sign.
  const struct {
    double in;
    int n;
    const char* out;
  } cases[] = {{2.0, 2, "2"},
               {2.5, 2, "2.5"},
               {2.25, 2, "2.25"},
               {1.25, 3, "1.25"},
               {0.0004, 2, "0"},
               {-1.5, 2, "-1.5"},
               {2.9999999, 2, "3.00"},
               {1.05, 0, "1"},
               {10.0, 1, "10"},
               {-0.0004, 2, "0"},
               {1e12 + 0.5, 1, "1000000000000.5"},
               {3e12, 2, "3000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(RealToFixedString(c.in, c.n), c.out) << c.in << " " << c.n;
}

TEST(TextHelpers, Booleans) {
  EXPECT_EQ(BoolToString(true), "true");
  EXPECT_EQ(BoolToString(false), "false");
  EXPECT_TRUE(StringToBool("true"));
  EXPECT_FALSE(StringToBoolDef("false", true));
  for (const char* other : {"True", "TRUE", " true", "true ", "", "1", "yes"}) {
    EXPECT_FALSE(StringToBool(other)) << other;
    // The default is true so that it differs from the false that StringToBool gives for the same
    // text.
    EXPECT_TRUE(StringToBoolDef(other, true)) << other;
  }
}

TEST(TextHelpers, HexDigits) {
  EXPECT_EQ(IntToHexString(0xABC, 6), "000ABC");
  EXPECT_EQ(IntToHexString(0, 0), "0");
  EXPECT_EQ(IntToHexString(0, -3), "0");
  EXPECT_EQ(IntToHexString(0xFFFFFFFF, 2), "FFFFFFFF");
  // The width is held at 32: 30 zeros and two digits, not 40 characters. It never cuts digits off,
  // as the line above shows.
  EXPECT_EQ(IntToHexString(0x12, 40), std::string(30, '0') + "12");
  EXPECT_EQ(IntToHexString(0x80FF00, 6), "80FF00");
  EXPECT_EQ(ByteToHexString(0x0A), "0a");
  EXPECT_EQ(ByteToHexString(0xF0), "f0");
  EXPECT_EQ(HexToInt("00FF80"), 65408);
  EXPECT_EQ(HexToInt("ff"), 255);
  EXPECT_EQ(HexToInt("FF"), 255);
  EXPECT_EQ(HexToInt(""), 0);
  // All 32 bits are kept and read as a signed value.
  EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
  EXPECT_EQ(HexToInt(IntToHexString(0xC0FFEE12u, 8)), static_cast<int32_t>(0xC0FFEE12u));
}

TEST(TextHelpers, ToLowerKeepsNonAsciiBytes) {
  // 0x82 0x60 is one double-byte Shift_JIS letter, and both its bytes must stay.
  std::string text = "A.KVX\x82\x60Z";
  ToLowerInPlace(text);
  EXPECT_EQ(text, "a.kvx\x82\x60z");
}

}  // namespace
}  // namespace gesk
