/*
 * Checks the side of each reduced level and the level chosen for a scale against fixed tables,
 * with no image built.
 */
#include "image/MipLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

TEST(MipLevels, SidesOfOrdinaryAndLoopPyramids) {
  struct Case {
    int base;
    bool loop;
    int sides[kMipLevels];
  };
  // 1000 / 8 = 125 is odd, so level 3 is 126 in an ordinary pyramid but 124 in a loop; a side that
  // would reach 0 stays 1.
  const Case cases[] = {
      {1000, false, {500, 250, 126, 62, 32, 16, 8}},
      {1000, true, {500, 250, 124, 62, 30, 14, 6}},
      {3, false, {2, 1, 1, 1, 1, 1, 1}},
      {3, true, {1, 1, 1, 1, 1, 1, 1}},
      {1, false, {1, 1, 1, 1, 1, 1, 1}},
      {1, true, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases)
    for (int k = 1; k <= kMipLevels; ++k)
      EXPECT_EQ(MipLevelSide(c.base, k, c.loop), c.sides[k - 1])
          << c.base << (c.loop ? " loop" : "") << " level " << k;
}

TEST(MipLevels, ChooseLevelPicksTheLevelAboveTheScale) {
  struct Case {
    double scale;
    int level;
    double levelScale, residual;
  };
  // The residual is scale / levelScale: 0.26 takes level 1 at 0.5, leaving 0.52. At 1/128, zero or
  // NaN the result is -1.
  const Case cases[] = {
      {2.0, 0, 1.0, 2.0},          {0.51, 0, 1.0, 0.51},  {0.5, 1, 0.5, 1.0},
      {0.26, 1, 0.5, 0.52},        {0.25, 2, 0.25, 1.0},  {0.0079, 6, 1.0 / 64, 0.0079 * 64},
      {1.0 / 128, -1, -7.0, -7.0}, {0.0, -1, -7.0, -7.0}, {NAN, -1, -7.0, -7.0},
  };
  for (const Case& c : cases) {
    // Preset so that a -1 result can be seen to leave both outputs unwritten.
    double levelScale = -7.0, residual = -7.0;
    EXPECT_EQ(ChooseMipLevel(c.scale, levelScale, residual), c.level) << c.scale;
    EXPECT_DOUBLE_EQ(levelScale, c.levelScale) << c.scale;
    EXPECT_DOUBLE_EQ(residual, c.residual) << c.scale;
  }
}

}  // namespace
}  // namespace gesk
