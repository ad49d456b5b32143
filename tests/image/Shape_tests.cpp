/*
 * Checks the CShape builders and transforms against points worked out by hand, with y growing
 * downwards, so that positive angles turn clockwise on screen. The tests call one builder after
 * another on the same shape and read its points, so each call has to replace what the last one
 * left. Order counts as well as position: outlines are compared index by index. In the transform
 * test each step works on the result of the one before.
 */
#include "image/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectPoints(const CShape& s, const std::vector<Vector2d>& expected, const char* what) {
  ASSERT_EQ(s.points.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(s.points[i].x, expected[i].x, 1e-9) << what << " point " << i;
    EXPECT_NEAR(s.points[i].y, expected[i].y, 1e-9) << what << " point " << i;
  }
}

TEST(CShape, RectanglesTriangleKiteAndLineQuad) {
  CShape s;
  s.SetRect(10, 20, 8, 4, 0);
  ExpectPoints(s, {{6, 18}, {14, 18}, {14, 22}, {6, 22}}, "rect");
  // A quarter turn about the centre, clockwise on screen.
  s.SetRect(10, 20, 8, 4, kPi / 2);
  // The first corner (6, 18) lies (-4, -2) from the centre. A quarter turn takes (x, y) to (-y,
  // x), here (2, -4), which gives (12, 16).
  ExpectPoints(s, {{12, 16}, {12, 24}, {8, 24}, {8, 16}}, "turned rect");
  s.SetRect8(0, 0, 4, 2, 0);
  ExpectPoints(s, {{-2, -1}, {0, -1}, {2, -1}, {2, 0}, {2, 1}, {0, 1}, {-2, 1}, {-2, 0}}, "rect8");
  // Segment (0,0) -> (10,0): the +90 degree normal points down (+y).
  s.SetTriangle(0, 0, 10, 0, 3);
  ExpectPoints(s, {{0, 3}, {0, -3}, {10, 0}}, "triangle");
  s.SetKite(0, 0, 10, 0, 2, 0.25);
  // The side points sit at 0.25 of the length, x = 2.5, and 2 to each side.
  ExpectPoints(s, {{0, 0}, {2.5, 2}, {10, 0}, {2.5, -2}}, "kite");
  s.SetLineQuad(0, 0, 1, 10, 0, 4);
  ExpectPoints(s, {{0, 1}, {0, -1}, {10, -4}, {10, 4}}, "line quad");
  s.SetTriangle(5, 5, 5, 5, 3);  // no direction: no width
  ExpectPoints(s, {{5, 5}, {5, 5}, {5, 5}}, "point triangle");
}

TEST(CShape, EllipsePointCounts) {
  const double inf = std::numeric_limits<double>::infinity();
  // The counts fit pi times the longer side over 8, cut to a whole number and held to 32..512: 200
  // gives 78.5, so 78. NaN ends at the low limit and infinity at the high one.
  const struct {
    double w, h;
    size_t count;
  } cases[] = {
      {20, 20, 32},   {2000, 2000, 512},     {200, 20, 78},
      {-50, -50, 32}, {std::nan(""), 4, 32}, {inf, inf, 512},
  };
  CShape s;
  for (const auto& c : cases) {
    s.SetEllipse(0, 0, c.w, c.h, 0);
    EXPECT_EQ(s.points.size(), c.count) << c.w << " x " << c.h;
  }
  s.SetEllipse(5, 5, 20, 10, kPi / 2);
  EXPECT_NEAR(s.points[0].x, 5, 1e-9);  // the end of the long axis, turned down
  EXPECT_NEAR(s.points[0].y, 15, 1e-9);
}

TEST(CShape, RoundRectWalksSidesAndArcs) {
  CShape s;
  s.SetRoundRectUnrotated(0, 0, 100, 60, 0);
  // Factor 0 leaves arcs of radius 0 but keeps their points: 17 for each quarter, 4 x 17 = 68.
  ASSERT_EQ(s.points.size(), 68u);
  for (size_t i = 2; i < 17; ++i) {  // the top-right corner, all at the corner
    EXPECT_NEAR(s.points[i].x, 50, 1e-12) << i;
    EXPECT_NEAR(s.points[i].y, -30, 1e-12) << i;
  }
  // Radius 200: n = int(200 * 2 pi / 32) = 39 points a quarter arc.
  s.SetRoundRectUnrotated(0, 0, 1000, 400, 1);
  // Each quarter holds the 39 arc points and one more for its side.
  ASSERT_EQ(s.points.size(), 4u * 40u);
  EXPECT_EQ(s.points[0].x, -300.0);  // top side from its left end
  EXPECT_EQ(s.points[0].y, -200.0);
  EXPECT_EQ(s.points[1].x, 300.0);
  for (size_t i = 2; i < 41; ++i) {  // the arc about (300, 0) ...
    EXPECT_NEAR(std::hypot(s.points[i].x - 300, s.points[i].y), 200, 1e-9) << i;
    // A rising x shows that the arc is walked clockwise without a repeated point.
    EXPECT_GT(s.points[i].x, s.points[i - 1].x) << i;
  }
  EXPECT_EQ(s.points[40].x, 500.0);  // ... ends where the right side starts
  EXPECT_EQ(s.points[40].y, 0.0);
  s.SetRoundRect(0, 0, 1000, 400, kPi, 1);
  EXPECT_NEAR(s.points[0].x, 300, 1e-9);
  EXPECT_NEAR(s.points[0].y, 200, 1e-9);
  // A NaN width must still end in the smallest count; the positions are not checked.
  s.SetRoundRect(0, 0, std::nan(""), 10, 0, 1);
  EXPECT_EQ(s.points.size(), 68u);
}

TEST(CShape, StarStartsStraightUp) {
  CShape s;
  // Tips and notches alternate, so 5 tips make 10 points.
  s.SetStar(0, 0, 10, 0.5, 5);
  ASSERT_EQ(s.points.size(), 10u);
  EXPECT_NEAR(s.points[0].x, 0, 1e-12);
  EXPECT_NEAR(s.points[0].y, -10, 1e-12);
  // 36 degrees further clockwise on screen, at radius 5.
  EXPECT_NEAR(s.points[1].x, 5 * std::sin(kPi / 5), 1e-12);
  EXPECT_NEAR(s.points[1].y, -5 * std::cos(kPi / 5), 1e-12);
  EXPECT_NEAR(std::hypot(s.points[2].x, s.points[2].y), 10, 1e-12);
  // A count of 0 must also drop the ten points of the previous star.
  s.SetStar(0, 0, 10, 0.5, 0);
  EXPECT_TRUE(s.points.empty());
}

TEST(CShape, Transforms) {
  CShape s;
  s.points = {{1, 2}, {3, -4}};
  // Scaling comes before the move: (1, 2) becomes (10 + 2 * 1, 20 - 1 * 2) = (12, 18).
  s.Transform(10, 20, 2, -1);
  ExpectPoints(s, {{12, 18}, {16, 24}}, "transform");
  // The first point is the centre and stays; the second lies (4, 6) from it and moves to (-6, 4)
  // from it.
  s.RotateAbout(12, 18, kPi / 2);
  ExpectPoints(s, {{12, 18}, {6, 22}}, "rotate about");
  s.Rotate(kPi);
  ExpectPoints(s, {{-12, -18}, {-6, -22}}, "rotate");
}

}  // namespace
}  // namespace gesk
