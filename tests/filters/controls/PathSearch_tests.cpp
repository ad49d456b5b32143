#include "filters/controls/PathSearch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/BezierSpline.h"

namespace gesk {
namespace {

// Three straight segments, each a cubic with its controls at the thirds of
// the chord (so x and y move evenly with t): (0, 0)-(100, 0), then up to
// (100, 50), then back to (60, 50).
CBezierPath ThreeSegments() {
  CBezierPath path;
  path.Resize(3);
  const auto line = [&](int i, double x0, double y0, double x1, double y1) {
    path.xSegments[size_t(i)] = {x0, x0 + (x1 - x0) / 3, x0 + 2 * (x1 - x0) / 3, x1};
    path.ySegments[size_t(i)] = {y0, y0 + (y1 - y0) / 3, y0 + 2 * (y1 - y0) / 3, y1};
  };
  line(0, 0, 0, 100, 0);
  line(1, 100, 0, 100, 50);
  line(2, 100, 50, 60, 50);
  return path;
}

TEST(FindPathParameterAtX, TakesTheLastSegmentWhoseRangeHoldsX) {
  CBezierPath path;
  BuildSmoothCurve(path, {Vector2d(0, 0), Vector2d(100, 40), Vector2d(200, 220)}, 1.0);
  for (double x : {0.0, 37.0, 99.0, 100.0, 150.0, 199.0}) {
    int segment = -1;
    double t = -1;
    const double d = FindPathParameterAtX(path, x, segment, t);
    EXPECT_EQ(segment, x < 100 ? 0 : 1) << x;
    double px = 0, py = 0;
    path.GetPoint(segment, t, px, py);
    EXPECT_NEAR(px, x, d + 1e-9);
    EXPECT_LT(d, 1.0) << x;  // samples half a pixel apart
  }
  // Outside every range: segment 0, its nearest sample.
  int segment = -1;
  double t = -1;
  const double d = FindPathParameterAtX(path, 300, segment, t);
  EXPECT_EQ(segment, 0);
  EXPECT_NEAR(d, 300 - path.GetSegmentX(0)->Eval(t), 1e-9);
  EXPECT_GT(t, 0.99);
  // A segment whose x goes backwards never holds x by its range.
  const CBezierPath back = ThreeSegments();
  EXPECT_NEAR(FindPathParameterAtX(back, 80, segment, t), 0.0, 1e-9);
  EXPECT_EQ(segment, 0);
  EXPECT_NEAR(t, 0.8, 1e-12);
}

TEST(DistanceToPath, CoarsePassPicksTheSegmentFinePassThePoint) {
  const CBezierPath path = ThreeSegments();
  int segment = -1;
  double t = -1;
  EXPECT_NEAR(DistanceToPath(path, 105, 25, segment, t), 5.0, 1e-9);
  EXPECT_EQ(segment, 1);
  EXPECT_NEAR(t, 0.5, 1e-9);
  // On segment 0 between coarse samples: the fine ones lie half a unit
  // apart, 41.5 the nearest.
  EXPECT_NEAR(DistanceToPath(path, 41.3, 2, segment, t), std::hypot(0.2, 2), 1e-9);
  EXPECT_EQ(segment, 0);
  // At the joint both segments touch: the later one wins the tie.
  EXPECT_NEAR(DistanceToPath(path, 100, 0, segment, t), 0.0, 1e-12);
  EXPECT_EQ(segment, 1);
  EXPECT_EQ(t, 0.0);
  // A coarse sample nearer than every fine one stands: 1/6 of segment 0
  // lies between the fine samples 16.5 and 17.
  double px = 0, py = 0;
  path.GetPoint(0, 1 / 6.0, px, py);
  EXPECT_EQ(DistanceToPath(path, px, py, segment, t), 0.0);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(t, 1 / 6.0);
  CBezierPath empty;
  DistanceToPath(empty, 0, 0, segment, t);
  EXPECT_EQ(segment, -1);
}

TEST(NearestPointIndex, LaterPointsWinTies) {
  const std::vector<Vector2d> points = {{0, 0}, {10, 0}, {20, 0}, {10, 0}};
  int index = -1;
  EXPECT_DOUBLE_EQ(NearestPointIndex(points, 11, 0, index), 1.0);
  EXPECT_EQ(index, 3);
  EXPECT_DOUBLE_EQ(NearestPointIndex(points, 15, 0, index), 5.0);
  EXPECT_EQ(index, 3);  // 10 and 20 tie: the later of the nearest
  EXPECT_DOUBLE_EQ(NearestPointIndex(points, 16, 3, index), 5.0);
  EXPECT_EQ(index, 2);
  NearestPointIndex({}, 0, 0, index);
  EXPECT_EQ(index, -1);
}

}  // namespace
}  // namespace gesk
