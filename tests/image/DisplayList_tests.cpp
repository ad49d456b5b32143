/*
 * Checks that CDisplayList reads the monitors from the platform on Refresh and tells whether a
 * point lies on one of them.
 */
#include "image/DisplayList.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace gesk {
namespace {

TEST(CDisplayList, PointsOnTheMonitorsRightAndBottomEdgesExcluded) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  CDisplayList list;
  ASSERT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.ContainsPoint(-50000, 50000));  // no monitor found: never off screen

  platform.displays.monitors = {{0, 0, 1920, 1080}, {-1280, 100, 1280, 1024}};
  ASSERT_TRUE(list.Refresh());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(1), NRECT(-1280, 100, 1280, 1024));
  struct Case {
    int x, y;
    bool inside;
  };
  // Monitors are given as x, y, width and height. The second covers x from -1280 to -1 and y from
  // 100 to 1123, so (-1, 99) is just above it.
  const Case cases[] = {{0, 0, true},     {1919, 1079, true}, {1920, 0, false},
                        {0, 1080, false}, {-1280, 100, true}, {-1, 1123, true},
                        {-1, 99, false},  {-1281, 500, false}};
  for (const Case& c : cases)
    EXPECT_EQ(list.ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

}  // namespace
}  // namespace gesk
