#include "image/NearestPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

TEST(NearestPoint, NearestVertexTiesGoToTheLaterPoint) {
  const std::vector<Vector2d> pts = {{0, -5}, {10, 0}, {4, 3}, {-4, 3}};
  int index = -1;
  EXPECT_DOUBLE_EQ(NearestVertex(pts, 0, 3, index), 4.0);
  EXPECT_EQ(index, 3);
  EXPECT_DOUBLE_EQ(NearestVertex(pts, 9, 1, index), std::sqrt(2.0));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(NearestVertex({}, 5, 5, index), 0.0);
  EXPECT_EQ(index, 0);
}

TEST(NearestPoint, NearestPolylineSegment) {
  const std::vector<Vector2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int index = 7;
  double fx = -1, fy = -1;
  // Open: the left side is not a segment, the point projects onto none of
  // the others except the top one.
  EXPECT_DOUBLE_EQ(NearestPolylineSegment(square, false, 2, 3, index, fx, fy), 3.0);
  EXPECT_EQ(index, 0);
  EXPECT_DOUBLE_EQ(fx, 2.0);
  EXPECT_DOUBLE_EQ(fy, 0.0);
  // Closed: the left side (3, 0) is nearer.
  EXPECT_DOUBLE_EQ(NearestPolylineSegment(square, true, 2, 3, index, fx, fy), 2.0);
  EXPECT_EQ(index, 3);
  EXPECT_DOUBLE_EQ(fx, 0.0);
  EXPECT_DOUBLE_EQ(fy, 3.0);
  // Equal distances: the earlier segment wins.
  EXPECT_DOUBLE_EQ(NearestPolylineSegment(square, true, 5, 5, index, fx, fy), 5.0);
  EXPECT_EQ(index, 0);

  // Beyond the end of an open polyline: no segment, outputs untouched.
  const std::vector<Vector2d> line = {{0, 0}, {10, 0}};
  fx = fy = -1;
  EXPECT_EQ(NearestPolylineSegment(line, false, 15, 2, index, fx, fy), 0.0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(fx, -1.0);
  EXPECT_EQ(NearestPolylineSegment({}, true, 1, 1, index, fx, fy), 0.0);
  EXPECT_EQ(index, -1);
}

// A path of straight segments (controls on the ends' thirds) through the
// given points, so distances are easy to see.
CBezierPath StraightPath(const std::vector<Vector2d>& pts) {
  CBezierPath path;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vector2d a = pts[i], b = pts[i + 1];
    path.xSegments.push_back({a.x, a.x + (b.x - a.x) / 3, a.x + 2 * (b.x - a.x) / 3, b.x});
    path.ySegments.push_back({a.y, a.y + (b.y - a.y) / 3, a.y + 2 * (b.y - a.y) / 3, b.y});
    path.subpathStarts.push_back(false);
  }
  return path;
}

TEST(NearestPoint, NearestPointOnBezier) {
  const CBezierPath path = StraightPath({{0, 0}, {100, 0}, {100, 100}});
  int seg = -1;
  double t = -1;
  const double d = NearestPointOnBezier(path, 100.5, 40, seg, t);
  EXPECT_EQ(seg, 1);
  EXPECT_NEAR(t, 0.4, 1.0 / 200);  // 200 samples along a 100-pixel segment
  EXPECT_NEAR(d, 0.5, 0.3);

  EXPECT_EQ(NearestPointOnBezier(CBezierPath(), 3, 4, seg, t), 0.0);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(t, 0.0);
}

TEST(NearestPoint, NearestPointOnBezierKeepsCoarseResultForAPoint) {
  // A zero-length segment has no fine samples: the coarse pass stands.
  const CBezierPath path = StraightPath({{0, 0}, {0, 0}});
  int seg = -1;
  double t = -1;
  EXPECT_DOUBLE_EQ(NearestPointOnBezier(path, 3, 4, seg, t), 5.0);
  EXPECT_EQ(seg, 0);
  EXPECT_DOUBLE_EQ(t, 5.0 / 6.0);  // ties go to the later sample
}

TEST(NearestPoint, BezierParamAtX) {
  // A tone curve: (0, 0) - (100, 50) - (200, 0).
  const CBezierPath path = StraightPath({{0, 0}, {100, 50}, {200, 0}});
  int seg = -1;
  double t = -1;
  EXPECT_LE(BezierParamAtX(path, 150, seg, t), 0.5);
  EXPECT_EQ(seg, 1);
  EXPECT_NEAR(t, 0.5, 0.01);
  // Outside every x range: segment 0.
  BezierParamAtX(path, 250, seg, t);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(BezierParamAtX(CBezierPath(), 1, seg, t), 0.0);
  EXPECT_EQ(t, 0.0);
}

TEST(NearestPoint, WildSegmentLengthIsBounded) {
  const CBezierPath path = StraightPath({{0, 0}, {1e300, 1e300}});
  int seg;
  double t;
  NearestPointOnBezier(path, 0, 0, seg, t);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(t, 0.0);
}

}  // namespace
}  // namespace gesk
