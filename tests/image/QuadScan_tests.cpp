/*
 * Checks the fixed-size vertex and edge lists used to scan a quad. Each vertex pairs a target
 * position with a source position, and crossing an edge with a scanline interpolates both.
 */
#include "image/QuadScan.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TQuadPoints, AFifthVertexIsRefused) {
  TQuadPoints q;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Add(i, i * 2, i * 3, i * 4));
  EXPECT_FALSE(q.Add(9, 9, 9, 9));
  EXPECT_EQ(q.Count(), 4);
  double x, y;
  q.GetXY(3, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(q.GetVertex(3).v, 12);
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
}

TEST(TQuadEdges, CrossScanlineInterpolatesTheSourcePosition) {
  TQuadPoints q;
  q.Add(0, 10, 100, 0);
  q.Add(20, 0, 0, 50);
  q.Add(5, 4, 0, 0);
  q.Add(9, 4, 1, 1);
  TQuadEdges e;
  EXPECT_TRUE(e.Add(&q.vertex[0], &q.vertex[1]));
  EXPECT_TRUE(e.Add(&q.vertex[2], &q.vertex[3]));  // horizontal
  double x, u, v;
  // The scan adds this small offset to y, so taking it off samples y = 5, halfway along the edge:
  // x = 10, u = 50, v = 25.
  ASSERT_TRUE(e.CrossScanline(0, 5 - 0.00123456789, x, u, v));
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(u, 50);
  EXPECT_DOUBLE_EQ(v, 25);
  EXPECT_FALSE(e.CrossScanline(0, 10, x, u, v));  // below the lower end
  // A horizontal edge has no single crossing and is refused even at its own y.
  for (double y : {-1.0, 3.99, 4.0, 4.5}) EXPECT_FALSE(e.CrossScanline(1, y, x, u, v)) << y;
  e.Add(&q.vertex[0], &q.vertex[2]);
  e.Add(&q.vertex[1], &q.vertex[3]);
  EXPECT_FALSE(e.Add(&q.vertex[0], &q.vertex[3]));
  EXPECT_EQ(e.Count(), 4);
}

}  // namespace
}  // namespace gesk
