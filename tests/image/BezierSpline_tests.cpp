#include "image/BezierSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(BezierSpline, CardinalSegmentAndAngles) {
  CBezier x, y;
  MakeCardinalSegment({0, 0}, {10, 0}, {20, 10}, {40, 10}, x, y, 0.2);
  EXPECT_DOUBLE_EQ(x.p0, 10);
  EXPECT_DOUBLE_EQ(x.c1, 14);
  EXPECT_DOUBLE_EQ(y.c1, 2);
  EXPECT_DOUBLE_EQ(x.c2, 14);
  EXPECT_DOUBLE_EQ(y.c2, 8);
  EXPECT_DOUBLE_EQ(y.p3, 10);

  EXPECT_EQ(DirectionAngle({3, 4}, {3, 4}), 0.0);
  EXPECT_DOUBLE_EQ(DirectionAngle({0, 0}, {10, 0}), kPi);  // from b towards a
  EXPECT_DOUBLE_EQ(DirectionAngle({0, 5}, {0, 0}), kPi / 2);
  // Directions of about 174 and -174 degrees differ by about 11, not 349.
  EXPECT_NEAR(TurnAngle({-10, 1}, {0, 0}, {10, 1}), 2 * std::atan(0.1), 1e-12);
  EXPECT_NEAR(TurnAngle({10, 10}, {10, 0}, {0, 0}), kPi / 2, 1e-12);
}

TEST(BezierSpline, ExtrapolatePointTakesOneStep) {
  const std::vector<Vector2d> line = {{0, 0}, {5, 0}, {10, 0}};
  for (const int i : {-1, -5}) {
    const Vector2d p = ExtrapolatePoint(line, i);
    EXPECT_NEAR(p.x, -5, 1e-12) << i;
    EXPECT_NEAR(p.y, 0, 1e-12) << i;
  }
  EXPECT_NEAR(ExtrapolatePoint(line, 7).x, 15, 1e-12);
  // The turn of the last two chords goes on: (0,0) (10,0) (10,10) continues
  // to (0,10) after the end and before the start.
  const std::vector<Vector2d> corner = {{0, 0}, {10, 0}, {10, 10}};
  const Vector2d after = ExtrapolatePoint(corner, 3), before = ExtrapolatePoint(corner, -1);
  EXPECT_NEAR(after.x, 0, 1e-9);
  EXPECT_NEAR(after.y, 10, 1e-9);
  EXPECT_NEAR(before.x, 0, 1e-9);
  EXPECT_NEAR(before.y, 10, 1e-9);
  const std::vector<Vector2d> two = {{1, 2}, {3, 4}};
  EXPECT_EQ(ExtrapolatePoint(two, -1).x, 1.0);
  EXPECT_EQ(ExtrapolatePoint(two, 2).x, 3.0);
  EXPECT_EQ(ExtrapolatePoint({}, 0).x, 0.0);
}

TEST(BezierSpline, SmoothCurvePassesThroughThePoints) {
  CBezierPath path;
  BuildSmoothCurve(path, {{1, 1}}, 1.0);
  EXPECT_EQ(path.GetSegmentCount(), 0);
  BuildSmoothCurve(path, {{0, 0}, {10, 5}}, 1.0);  // two points: a straight segment
  ASSERT_EQ(path.GetSegmentCount(), 1);
  EXPECT_TRUE(path.xSegments[0].IsStraight() && path.ySegments[0].IsStraight());

  const std::vector<Vector2d> pts = {{0, 0}, {10, 0}, {20, 10}, {40, 10}};
  BuildSmoothCurve(path, pts, 1.0);
  ASSERT_EQ(path.GetSegmentCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(path.xSegments[size_t(i)].p0, pts[size_t(i)].x);
    EXPECT_EQ(path.ySegments[size_t(i)].p3, pts[size_t(i) + 1].y);
  }
  // The middle segment's arms: 0.6 of half the chord along the neighbours'
  // chords, (20,10)-(0,0) and (40,10)-(10,0).
  const double half = std::sqrt(200.0) / 2;
  EXPECT_NEAR(path.xSegments[1].c1, 10 + 0.6 * half * 20 / std::sqrt(500.0), 1e-12);
  EXPECT_NEAR(path.ySegments[1].c2, 10 - 0.6 * half * 10 / std::sqrt(1000.0), 1e-12);
}

TEST(BezierSpline, CornersCutArmsAndFlagSharpTurns) {
  CBezierPath path;
  std::vector<bool> corners = {true, true, true, true, true};
  BuildSmoothCurveCorners(path, {{0, 0}, {10, 0}, {10, 10}}, 1.0, corners);
  ASSERT_EQ(path.GetSegmentCount(), 2);
  EXPECT_EQ(corners, std::vector<bool>(3, false));  // 90 degrees is no corner
  // Both arms that meet at the middle point sit on it.
  EXPECT_EQ(path.xSegments[0].c2, 10.0);
  EXPECT_EQ(path.ySegments[0].c2, 0.0);
  EXPECT_EQ(path.xSegments[1].c1, 10.0);
  EXPECT_EQ(path.ySegments[1].c1, 0.0);

  // A hairpin turns by more than 110 degrees at its middle point; the gentle
  // bends at the ends keep their arms.
  BuildSmoothCurveCorners(path, {{0, 0}, {20, 1}, {40, 0}, {20, 10}, {0, 11}}, 1.0, corners);
  EXPECT_EQ(corners, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_NE(path.xSegments[0].c2, path.xSegments[0].p3);
  EXPECT_EQ(path.xSegments[1].c2, 40.0);
  EXPECT_EQ(path.xSegments[2].c1, 40.0);

  BuildSmoothCurveCorners(path, {}, 1.0, corners);
  EXPECT_TRUE(corners.empty());
}

}  // namespace
}  // namespace gesk
