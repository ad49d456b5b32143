/*
 * Checks strict parsing of reals and 32-bit integers: the whole text must be a number, and empty
 * text counts as 0 or as the default the caller gives.
 */
#include "base/NumberParse.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(NumberParse, WholeFiniteNumbersOnly) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } reals[] = {
      {"", true, 0.0},    {"1.5", true, 1.5},    {"+2", true, 2.0},   {"-3e2", true, -300.0},
      {".5", true, 0.5},  {"1e-400", true, 0.0}, {"1e400", false, 7}, {"nan", false, 7},
      {"inf", false, 7},  {"-inf", false, 7},    {" 1", false, 7},    {"1 ", false, 7},
      {"0x10", false, 7}, {"1,5", false, 7},     {"++1", false, 7},   {"+-1", false, 7},
      {"+", false, 7},    {"abc", false, 7},
  };
  for (const auto& c : reals) {
    // Refused rows expect 7, the starting value, so a failed parse must leave the output
    // untouched. 1e-400 underflows to 0 and passes, while 1e400 overflows and is refused.
    double v = 7;
    EXPECT_EQ(TryParseDouble(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } ints[] = {
      {"", true, 0},     {"300", true, 300},       {"+4", true, 4},
      {"-1", true, -1},  {"2147483648", false, 7}, {"1.0", false, 7},
      {"1e3", false, 7}, {" 5", false, 7},
  };
  for (const auto& c : ints) {
    // 2147483648 is one above the int32_t maximum, so it is refused and not wrapped.
    int32_t v = 7;
    EXPECT_EQ(TryParseInt32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  double v = 0;
  EXPECT_TRUE(ParseDoubleDef("", 2.5, v));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(ParseDoubleDef("4", 2.5, v));
  EXPECT_EQ(v, 4.0);
  // The default stands in for empty text only; bad text still fails.
  EXPECT_FALSE(ParseDoubleDef("x", 2.5, v));
}

}  // namespace
}  // namespace gesk
