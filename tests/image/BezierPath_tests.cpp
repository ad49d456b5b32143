#include "image/BezierPath.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CBezierPath, QueriesOutsideThePathFail) {
  CBezierPath path;
  path.xSegments.push_back({0, 0, 30, 30});
  path.ySegments.push_back({0, 0, 40, 40});
  EXPECT_EQ(path.GetSegmentCount(), 1);
  ASSERT_NE(path.GetSegmentX(0), nullptr);
  EXPECT_EQ(path.GetSegmentX(0)->p3, 30.0);
  EXPECT_EQ(path.GetSegmentX(1), nullptr);
  EXPECT_EQ(path.GetSegmentX(-1), nullptr);
  double x = -1, y = -1;
  EXPECT_TRUE(path.GetPoint(0, 1.0, x, y));
  EXPECT_EQ(x, 30.0);
  EXPECT_EQ(y, 40.0);
  EXPECT_FALSE(path.GetPoint(1, 0.5, x, y));
  EXPECT_NEAR(path.GetSegmentLength(0, 16), 50.0, 1e-9);
  EXPECT_EQ(path.GetSegmentLength(0, 0), 0.0);
  EXPECT_EQ(path.GetSegmentLength(3, 16), 0.0);
  // An x part without its y part is no segment to measure.
  path.xSegments.push_back({0, 1, 2, 3});
  EXPECT_FALSE(path.GetPoint(1, 0.5, x, y));
  EXPECT_EQ(path.GetSegmentLength(1, 4), 0.0);
}

}  // namespace
}  // namespace gesk
