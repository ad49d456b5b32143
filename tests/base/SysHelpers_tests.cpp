#include "base/SysHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace gesk {
namespace {

TEST(RoundToNearestInt, HalvesGoAwayFromZero) {
  const struct {
    double in, out;
  } cases[] = {{2.5, 3},
               {-2.5, -3},
               {2.4999, 2},
               {-0.5, -1},
               {0.49999, 0},
               {0.0, 0},
               {-0.49, 0},
               {7.0, 7},
               {-7.5, -8},
               {1e12, 2147483647.0},
               {-1e12, -2147483648.0},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToNearestInt(c.in), c.out) << c.in;
}

TEST(ClampInPlace, MinimumIsAppliedBeforeMaximum) {
  int i = 7;
  ClampIntInPlace(i, 10, 5);
  EXPECT_EQ(i, 5);
  i = -3;
  ClampIntInPlace(i, 0, 9);
  EXPECT_EQ(i, 0);
  double d = 7.0;
  ClampDoubleInPlace(d, 10.0, 5.0);
  EXPECT_EQ(d, 5.0);
  d = 0.25;
  ClampDoubleInPlace(d, 0.0, 1.0);
  EXPECT_EQ(d, 0.25);
}

}  // namespace
}  // namespace gesk
