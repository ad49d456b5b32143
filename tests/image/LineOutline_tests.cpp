#include "image/LineOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

void ExpectPoints(const std::vector<Vector2d>& got, const std::vector<Vector2d>& expected,
                  const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << what << " point " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << what << " point " << i;
  }
}

TEST(BuildLineOutline, MitreJointsAndTheWayBack) {
  std::vector<Vector2d> out = {{7, 7}};
  BuildLineOutline(out, {{1, 1}}, 4);
  ExpectPoints(out, {{7, 7}}, "one point leaves the output");
  // Right, then down: the +90 degree side runs below and left of the line.
  BuildLineOutline(out, {{0, 0}, {10, 0}, {10, 10}}, 4);
  ExpectPoints(out, {{0, 2}, {8, 2}, {8, 10}, {12, 10}, {12, -2}, {0, -2}}, "corner");
}

TEST(BuildLineOutline, CollinearPointsFallBackToTheNormal) {
  // Three collinear points on a slope: the offset lines are parallel but
  // their slopes differ in the last bits; the joint stays beside the point.
  const std::vector<Vector2d> line = {{0, 0}, {0.1 * 3, 0.1 * 7}, {0.3 * 3, 0.3 * 7}};
  std::vector<Vector2d> out;
  BuildLineOutline(out, line, 2);
  ASSERT_EQ(out.size(), 6u);
  Vector2d n(-7, 3);
  n.Normalize();
  EXPECT_NEAR(out[1].x, line[1].x + n.x, 1e-9);
  EXPECT_NEAR(out[1].y, line[1].y + n.y, 1e-9);
  EXPECT_NEAR(out[4].x, line[1].x - n.x, 1e-9);
  EXPECT_NEAR(out[4].y, line[1].y - n.y, 1e-9);
  // At a repeated point one segment has no length: the other's normal
  // stands in, so the outline keeps its width there.
  BuildLineOutline(out, {{0, 0}, {5, 5}, {5, 5}, {10, 0}}, 2);
  ASSERT_EQ(out.size(), 8u);
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(out[1].x, 5 - h, 1e-12);
  EXPECT_NEAR(out[1].y, 5 + h, 1e-12);
  EXPECT_NEAR(out[2].x, 5 + h, 1e-12);
  EXPECT_NEAR(out[2].y, 5 + h, 1e-12);
}

TEST(CShape2, FrameInsideWhateverTheWinding) {
  const std::vector<Vector2d> cw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Vector2d> ccw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  CShape2 a, b;
  a.SetFrame(cw, 2, true);
  b.SetFrame(ccw, 2, true);
  ASSERT_EQ(a.outlines.size(), 2u);
  ExpectPoints(a.outlines[0], {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, "clockwise inner edge");
  ExpectPoints(a.outlines[1], cw, "clockwise outer edge");
  ExpectPoints(b.outlines[0], {{2, 2}, {2, 8}, {8, 8}, {8, 2}}, "anticlockwise inner edge");
  ExpectPoints(b.outlines[1], ccw, "anticlockwise outer edge");

  a.SetFrame(cw, 2, false);
  ExpectPoints(a.outlines[0], {{1, 1}, {9, 1}, {9, 9}, {1, 9}}, "centred, inner side");
  ExpectPoints(a.outlines[1], {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, "centred, outer side");

  a.SetFrame({}, 2, true);
  ASSERT_EQ(a.outlines.size(), 2u);
  EXPECT_TRUE(a.outlines[0].empty() && a.outlines[1].empty());
}

TEST(PolygonOrientation, SignOfTheWinding) {
  const struct {
    const char* what;
    std::vector<Vector2d> points;
    int orientation;
  } cases[] = {
      {"clockwise on screen", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, -1},
      {"anticlockwise on screen", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},
      {"two points", {{0, 0}, {1, 1}}, 0},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0},
      // Four turns one way outweigh the one the other way.
      {"concave clockwise", {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PolygonOrientation(c.points), c.orientation) << c.what;
}

}  // namespace
}  // namespace gesk
