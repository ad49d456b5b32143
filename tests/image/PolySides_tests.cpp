/*
 * Checks the edge list beneath polygon filling. Edges are added singly or by AddPolygonEdges,
 * Prepare then works out slopes and flags, and after that a scanline can be intersected, its
 * crossings collected with their winding and sorted by x. Scanlines are sampled slightly below the
 * y asked for, by kPolyCrossOffset, which decides what happens at vertices and borders.
 */
#include "image/PolySides.h"

#include <gtest/gtest.h>

#include "image/PolyScan.h"

namespace gesk {
namespace {

std::vector<Vector2d> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(CPolySides, PrepareFillsSlopeAndFlags) {
  // The list keeps the addresses of the points, not copies, so they have to outlive it.
  const Vector2d a(0, 0), b(8, 2), c(8, 10), d(0, 10);
  CPolySides s;
  s.Add(&a, &b);
  s.Add(&b, &c);
  s.Add(&c, &d);
  EXPECT_EQ(s.GetSide(0).slope, 0.0);  // untouched until prepared
  s.Prepare();
  // Slope is x per row: 8 across over 2 down gives 4. The steep flag therefore marks a nearly flat
  // edge, and the vertical side below does not have it.
  EXPECT_DOUBLE_EQ(s.GetSide(0).slope, 4.0);
  EXPECT_TRUE(s.IsSteep(0));
  EXPECT_TRUE(s.IsDownward(0));
  EXPECT_FALSE(s.IsSteep(1));
  EXPECT_EQ(s.GetSide(2).slope, 0.0);  // horizontal
  EXPECT_FALSE(s.IsDownward(2));
}

TEST(CPolySides, CrossXIncludesBothEndsAndSkipsHorizontals) {
  const Vector2d a(10, 20), b(0, 0), h0(0, 5), h1(9, 5);
  CPolySides s;
  s.Add(&a, &b);  // upward edge: the top end is b
  s.Add(&h0, &h1);
  s.Prepare();
  double x = -1;
  ASSERT_TRUE(s.CrossX(0, 10, x));
  EXPECT_DOUBLE_EQ(x, 0.5 * (10 + kPolyCrossOffset));
  // Taking the offset away beforehand puts the sample exactly on y = 0, where the end still
  // counts.
  EXPECT_TRUE(s.CrossX(0, -kPolyCrossOffset, x));  // exactly at the top end
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_FALSE(s.CrossX(0, 20, x));  // 20.0012 lies below the edge
  EXPECT_FALSE(s.CrossX(1, 5 - kPolyCrossOffset, x));
}

TEST(CPolySides, CollectBandTakesEdgesTouchingTheClosedBand) {
  const Vector2d p[] = {{0, 0}, {0, 16}, {5, 16.5}, {5, 40}, {9, 32}, {9, 31}, {1, 32.01}, {1, 50}};
  CPolySides all;
  all.Add(&p[0], &p[1]);  // ends on the band's top
  all.Add(&p[2], &p[3]);  // inside
  all.Add(&p[4], &p[5]);  // starts on the band's bottom
  all.Add(&p[6], &p[7]);  // below
  CPolySides band;
  // The arguments are top and height, so the band runs from 16 to 32 with both ends included. The
  // edge starting at 32.01 just misses it.
  all.CollectBand(band, 16, 16);
  ASSERT_EQ(band.Count(), 3);
  EXPECT_EQ(band.GetSide(0).p0, &p[0]);
  EXPECT_EQ(band.GetSide(2).p1, &p[5]);
}

TEST(CPolySides, VertexOnAScanlineCountsOnce) {
  // The outline passes downward through (5, 10.5); the scanline just below
  // it meets only the edge that leaves the vertex.
  const std::vector<Vector2d> pts = {{0, 0}, {5, 10.5}, {0, 20}, {20, 20}, {20, 0}};
  CPolySides s;
  int top, bottom;
  ASSERT_TRUE(AddPolygonEdges(pts, 100, s, top, bottom));
  s.Prepare();
  TScanCrossings c;
  // Both ends of an edge count, so a sample at exactly 10.5 would meet both edges at the vertex
  // and give three crossings. The offset moves it past the upper edge, leaving two, and an even
  // count is what pairs crossings into spans.
  ASSERT_TRUE(CollectCrossings(s, 10.5, c));
  EXPECT_EQ(c.count, 2);
}

TEST(CPolySides, CrossingsSortStablyWithTheirWinding) {
  const Vector2d p[] = {{4, 0}, {4, 10}, {1, 10}, {1, 0}, {4, 10.0}, {4, 0.0}};
  CPolySides s;
  s.Add(&p[0], &p[1]);  // down at 4
  s.Add(&p[2], &p[3]);  // up at 1
  s.Add(&p[4], &p[5]);  // up at 4, after the first edge at 4
  s.Prepare();
  TScanCrossings c;
  ASSERT_TRUE(CollectCrossings(s, 5, c));
  // The two crossings at x = 4 must stay in the order they were added, so +1 for the downward edge
  // comes before -1 for the upward one.
  SortCrossings(c);
  ASSERT_EQ(c.count, 3);
  EXPECT_EQ(c.x[0], 1.0);
  EXPECT_EQ(c.winding[0], -1);
  EXPECT_EQ(c.winding[1], 1);
  EXPECT_EQ(c.winding[2], -1);
}

TEST(CPolySides, TheTwoHundredFiftySixthCrossingFails) {
  std::vector<Vector2d> pts;
  // All points are in place before an address is taken: a later push_back could move the vector's
  // storage and leave the edges pointing at freed memory.
  for (int i = 0; i < 256; ++i) pts.push_back({double(i), i % 2 ? 0.0 : 10.0});
  CPolySides s;
  for (int i = 0; i + 1 < 256; ++i) s.Add(&pts[i], &pts[i + 1]);  // 255 edges cross row 5
  s.Prepare();
  TScanCrossings c;
  EXPECT_TRUE(CollectCrossings(s, 5, c));
  EXPECT_EQ(c.count, 255);
  const Vector2d extra0(300, 0), extra1(300, 10);
  s.Add(&extra0, &extra1);
  // Prepared again because the edge just added has no slope or flags yet.
  s.Prepare();
  EXPECT_FALSE(CollectCrossings(s, 5, c));
}

TEST(CPolySides, AddPolygonEdgesSkipsEdgesWhollyOffTheRows) {
  const std::vector<Vector2d> pts = {{0, -5}, {10, -1}, {10, 30}, {0, 31}, {5, 40}};
  CPolySides s;
  int top = 0, bottom = 0;
  ASSERT_TRUE(AddPolygonEdges(pts, 30, s, top, bottom));
  // Top and bottom span all the points, including those of edges that are left out.
  EXPECT_EQ(top, -5);
  EXPECT_EQ(bottom, 40);
  EXPECT_EQ(s.Count(), 3);  // the edge above row 0 and the one below row 30 are left out
  EXPECT_FALSE(AddPolygonEdges({{0, 0}, {1, 1}}, 30, s, top, bottom));
}

TEST(PointInPolygon, SquareBordersFollowTheScanline) {
  const auto sq = Square(10, 10, 20, 20);
  const struct {
    int x, y;
    bool inside;
  } cases[] = {
      {15, 15, true}, {10, 15, true},  {20, 15, true}, {15, 10, true}, {15, 20, false},
      {9, 15, false}, {21, 15, false}, {15, 9, false}, {10, 10, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointInPolygon(sq, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(PointInPolygon({{0, 0}, {10, 10}}, 1, 1));
}

TEST(InitPolyFillOptions, ClearsFlagsAndDirty) {
  TPolyFillOptions o;
  // Set everything to non-default values first, so that the call has something to clear.
  o.fractionalEnds = o.superSample = o.skipOddRows = true;
  o.dirty = NRECT(1, 2, 3, 4);
  InitPolyFillOptions(o);
  EXPECT_FALSE(o.fractionalEnds || o.superSample || o.skipOddRows);
  EXPECT_TRUE(o.dirty.IsEmpty());
}

}  // namespace
}  // namespace gesk
