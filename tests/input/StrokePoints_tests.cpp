#include "input/StrokePoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ViewDocument.h"

namespace gesk {
namespace {

TEST(IsNearPoint, SevenViewPixelsMissAndJustBelowHits) {
  TViewDocument doc{400, 300, 200, 150};
  doc.Info().SetZoom(2.0);
  double vx = 0, vy = 0;
  doc.view.CanvasToScreen(50, 40, vx, vy);
  double d = 0;
  EXPECT_FALSE(IsNearPoint(doc.view, vx + 7.0, vy, 50, 40, d));
  EXPECT_DOUBLE_EQ(d, 7.0);
  EXPECT_TRUE(IsNearPoint(doc.view, vx + 6.99, vy, 50, 40, d));
  // 3.4 canvas pixels at zoom 2 are 6.8 view pixels.
  EXPECT_TRUE(IsNearPoint(doc.view, vx, vy, 50, 43.4, d));
  EXPECT_FALSE(IsNearPoint(doc.view, vx, vy, 50, 43.5, d));
}

TEST(SmoothStrokePoints, OnlyInteriorPointsMoveByTheKindsWeights) {
  const std::vector<CStrokePoint> input = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {20, 10, 1}};
  const struct {
    int kind;
    double x1;  // of the second point: side x 0 + centre x 10 + side x 10
  } cases[] = {{0, 8.5}, {1, 7.5}, {2, 7.0}};
  for (const auto& c : cases) {
    std::vector<CStrokePoint> p = input;
    SmoothStrokePoints(p, c.kind);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_DOUBLE_EQ(p[0].x, 0);
    EXPECT_DOUBLE_EQ(p[3].x, 20);
    EXPECT_DOUBLE_EQ(p[3].pressure, 1);
    EXPECT_DOUBLE_EQ(p[1].x, c.x1) << c.kind;
    EXPECT_NE(p[1].pressure, 1.0);
    EXPECT_NE(p[2].y, 10.0);
  }
  std::vector<CStrokePoint> three(input.begin(), input.begin() + 3);
  SmoothStrokePoints(three, 1);
  EXPECT_DOUBLE_EQ(three[1].x, 10);
  EXPECT_DOUBLE_EQ(three[1].pressure, 1);
}

TEST(ThinStrokePoints, StraightLineKeepsSevenShortListsStay) {
  std::vector<CStrokePoint> line;
  for (int i = 0; i < 20; ++i) line.push_back({double(i), 2.0 * i, 0.5});
  EXPECT_EQ(ThinStrokePoints(line, 1.0), 13);
  ASSERT_EQ(line.size(), 7u);
  EXPECT_DOUBLE_EQ(line[0].x, 0);
  for (int k = 1; k < 7; ++k) EXPECT_DOUBLE_EQ(line[k].x, 13.0 + k);

  std::vector<CStrokePoint> seven(line);
  EXPECT_EQ(ThinStrokePoints(seven, 45.0), 0);
  EXPECT_EQ(seven.size(), 7u);
}

TEST(ThinStrokePoints, CornersAreKept) {
  // A zigzag turns by 90 degrees at every point: nothing goes.
  std::vector<CStrokePoint> zigzag;
  for (int i = 0; i < 12; ++i) zigzag.push_back({double(i), double(i % 2), 1});
  EXPECT_EQ(ThinStrokePoints(zigzag, 4.0), 0);
  EXPECT_EQ(zigzag.size(), 12u);
  EXPECT_NEAR(TurnAngle({2, 0, 0}, {1, 0, 0}, {0, 0, 0}), 0.0, 1e-12);
  EXPECT_NEAR(TurnAngle({1, -1, 0}, {1, 0, 0}, {0, 0, 0}), 1.5707963267948966, 1e-12);
  // Turning back counts as pi, whichever side.
  EXPECT_NEAR(TurnAngle({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), 3.141592653589793, 1e-12);
}

}  // namespace
}  // namespace gesk
