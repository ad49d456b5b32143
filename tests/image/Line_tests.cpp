/*
 * Checks the geometry of a line given by two points: intersection, perpendicular foot with
 * distance, and whether a point projects into the segment. Horizontal, vertical and zero-length
 * lines get their own cases beside the sloped ones.
 */
#include "image/Line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

TEST(CLine, IntersectCases) {
  // Intersect extends both lines without end: the horizontal through x 0 to 1 meets the vertical
  // through y 100 to 200 at (9, 5), outside both segments.
  const struct {
    const char* what;
    CLine a, b;
    bool ok;
    double x, y;
  } cases[] = {
      {"parallel diagonals", {0, 0, 1, 1}, {0, 1, 1, 2}, false, 0, 0},
      {"horizontal with vertical", {0, 5, 1, 5}, {9, 100, 9, 200}, true, 9, 5},
      {"vertical with horizontal", {9, 100, 9, 200}, {0, 5, 1, 5}, true, 9, 5},
      {"two horizontals", {0, 5, 1, 5}, {0, 6, 1, 6}, false, 0, 0},
      {"two verticals", {2, 0, 2, 1}, {3, 0, 3, 1}, false, 0, 0},
      {"horizontal with diagonal", {0, 4, 1, 4}, {0, 0, 1, 2}, true, 2, 4},
      {"vertical with diagonal", {3, 0, 3, 1}, {0, 0, 1, 2}, true, 3, 6},
      {"diagonal with horizontal", {0, 0, 1, 2}, {0, 4, 1, 4}, true, 2, 4},
      {"diagonal with vertical", {0, 0, 1, 2}, {3, 0, 3, 1}, true, 3, 6},
      {"crossing diagonals", {0, 0, 1, 1}, {0, 2, 1, 1}, true, 1, 1},
      {"point counts as horizontal", {4, 4, 4, 4}, {0, 0, 1, 1}, true, 4, 4},
  };
  for (const auto& c : cases) {
    // No case expects -99, so a reported hit that leaves p unwritten fails the comparison.
    Vector2d p(-99, -99);
    EXPECT_EQ(c.a.Intersect(c.b, p), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.what;
  }
}

TEST(CLine, PerpendicularFoot) {
  double d, fx, fy;
  // With both ends equal the foot is that point and the distance is reported as 0, however far
  // away the given point lies.
  CLine(2, 2, 2, 2).PerpendicularFoot({10, -7}, d, fx, fy);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(fx, 2.0);
  EXPECT_EQ(fy, 2.0);
  CLine(3, 0, 3, 9).PerpendicularFoot({10, 4}, d, fx, fy);
  EXPECT_EQ(d, 7.0);
  EXPECT_EQ(fx, 3.0);
  EXPECT_EQ(fy, 4.0);
  CLine(0, 1, 5, 1).PerpendicularFoot({2, -3}, d, fx, fy);
  EXPECT_EQ(d, 4.0);
  EXPECT_EQ(fx, 2.0);
  EXPECT_EQ(fy, 1.0);
  CLine(0, 0, 1, 1).PerpendicularFoot({0, 2}, d, fx, fy);
  EXPECT_DOUBLE_EQ(fx, 1.0);
  EXPECT_DOUBLE_EQ(fy, 1.0);
  EXPECT_DOUBLE_EQ(d, std::sqrt(2.0));
}

TEST(CLine, ProjectsInsideTheClosedSegment) {
  const CLine line(0, 0, 10, 0);
  EXPECT_TRUE(line.ProjectsInside({5, 8}));
  EXPECT_TRUE(line.ProjectsInside({0, -3}));  // over an end point
  EXPECT_TRUE(line.ProjectsInside({10, 3}));
  EXPECT_FALSE(line.ProjectsInside({-0.5, 1}));
  EXPECT_FALSE(line.ProjectsInside({11, 0}));
  // A zero-length segment accepts even a distant point.
  EXPECT_TRUE(CLine(4, 4, 4, 4).ProjectsInside({100, -50}));
}

}  // namespace
}  // namespace gesk
