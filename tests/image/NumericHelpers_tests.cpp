/*
 * Pins down the edge results of small integer and angle helpers: negative and extreme operands, a
 * zero divisor, and inputs for which an angle or a root has no ordinary value.
 */
#include "image/NumericHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <numbers>

namespace gesk {
namespace {

TEST(NumericHelpers, PositiveMod) {
  // The result lies in 0 to n - 1 even for a negative a: -3 against 8 gives 5. A zero n gives 0
  // instead of dividing.
  const struct {
    int a, n, out;
  } cases[] = {{-3, 8, 5},     {-8, 8, 0},      {11, 8, 3}, {0, 8, 0},
               {-1, 128, 127}, {INT_MIN, 3, 1}, {5, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(PositiveMod(c.a, c.n), c.out) << c.a << " " << c.n;
}

TEST(NumericHelpers, MultiplesAndPowers) {
  EXPECT_TRUE(IsPowerOfTwo(64));
  EXPECT_FALSE(IsPowerOfTwo(96));
  EXPECT_TRUE(IsPowerOfTwo(0));
  EXPECT_TRUE(IsPowerOfTwo(INT_MIN));  // bit 31 is not looked at
  // A zero step hands the value back unchanged, as the row with 7 shows.
  const struct {
    int a, n, floor, ceil;
  } cases[] = {{130, 128, 128, 256}, {-5, 128, -128, 128}, {-128, 128, -128, -128},
               {0, 128, 0, 0},       {256, 128, 256, 256}, {7, 0, 7, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(FloorToMultiple(c.a, c.n), c.floor) << c.a;
    EXPECT_EQ(CeilToMultiple(c.a, c.n), c.ceil) << c.a;
  }
}

TEST(NumericHelpers, AnglesAndLengths) {
  // The arguments are ordered as in atan2: (1, 0) is a quarter turn, and (0, 0) gives 0.
  EXPECT_EQ(AngleOf(0, 0), 0.0);
  EXPECT_EQ(AngleOf(1, 0), std::numbers::pi / 2);
  EXPECT_EQ(AngleOf(-2, 0), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(AngleOf(1, 1), std::numbers::pi / 4);
  EXPECT_EQ(SafeSqrt(-4), 0.0);
  EXPECT_EQ(Length2D(3, 4), 5.0);
  EXPECT_DOUBLE_EQ(DegToRad(180), std::numbers::pi);
  EXPECT_DOUBLE_EQ(RadToDeg(std::numbers::pi / 2), 90.0);
}

}  // namespace
}  // namespace gesk
