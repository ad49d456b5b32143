/*
 * Checks CBezierPath on small paths whose results can be worked out by hand. A segment is a pair
 * of one-dimensional cubics held at the same index of xSegments and ySegments, and subpathStarts
 * marks which segments came from a move. Most tests append segments through the path operators,
 * which continue from a shared current point, then read back controls, samples or flattened
 * points. Others fill the arrays directly or feed huge and non-finite coordinates to exercise the
 * limits.
 */
#include "image/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace gesk {
namespace {

// Compares exactly, which works because the expected values, such as 10.5 or -8.5, have exact
// binary forms. Computed values with rounding need EXPECT_NEAR instead.
void ExpectSegment(const CBezier& b, double p0, double c1, double c2, double p3, const char* what) {
  EXPECT_EQ(b.p0, p0) << what;
  EXPECT_EQ(b.c1, c1) << what;
  EXPECT_EQ(b.c2, c2) << what;
  EXPECT_EQ(b.p3, p3) << what;
}

TEST(CBezierPath, QueriesOutsideThePathFail) {
  CBezierPath path;
  // The arrays are filled directly, so no move flags exist; the queries below have to work from
  // the segments alone.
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
  // The controls sit on the end points, so every sample lies on the straight line and the chords
  // add up to its length, the square root of 30 * 30 + 40 * 40. Zero steps give no chords and so
  // length 0.
  EXPECT_NEAR(path.GetSegmentLength(0, 16), 50.0, 1e-9);
  EXPECT_EQ(path.GetSegmentLength(0, 0), 0.0);
  EXPECT_EQ(path.GetSegmentLength(3, 16), 0.0);
  EXPECT_FALSE(path.GetOffsetPoint(1, 0.5, 1, x, y));
  EXPECT_TRUE(path.GetSegmentBounds(4).IsEmpty());
  // An x part without its y part is no segment to measure.
  path.xSegments.push_back({0, 1, 2, 3});
  EXPECT_FALSE(path.GetPoint(1, 0.5, x, y));
  EXPECT_EQ(path.GetSegmentLength(1, 4), 0.0);
}

TEST(CBezierPath, OperatorsAppendFromTheCurrentPoint) {
  CBezierPath path;
  path.SetCurrentPoint(1, 2);
  path.MoveTo(3, 4);
  path.CurveTo(5, 6, 7, 8, 9, 10);
  path.CurveToV(11, 12, 13, 14);
  path.CurveToY(15, 16, 17, 18);
  path.LineTo(19, 20);
  ASSERT_EQ(path.GetSegmentCount(), 5);
  // A move is stored as a segment too, with all four controls on its target. The earlier current
  // point (1, 2) leaves no trace in it.
  ExpectSegment(path.xSegments[0], 3, 3, 3, 3, "m x");
  ExpectSegment(path.ySegments[0], 4, 4, 4, 4, "m y");
  ExpectSegment(path.xSegments[1], 3, 5, 7, 9, "c x");
  ExpectSegment(path.ySegments[1], 4, 6, 8, 10, "c y");
  // CurveToV repeats the current point as first control, giving 9, 9, 11, 13. CurveToY instead
  // repeats the end point as second control, giving 13, 15, 17, 17.
  ExpectSegment(path.xSegments[2], 9, 9, 11, 13, "v x");
  ExpectSegment(path.xSegments[3], 13, 15, 17, 17, "y x");
  ExpectSegment(path.ySegments[3], 14, 16, 18, 18, "y y");
  ExpectSegment(path.xSegments[4], 17, 17, 19, 19, "l x");
  EXPECT_EQ(path.subpathStarts, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(path.currentX, 19.0);
  EXPECT_EQ(path.currentY, 20.0);
  EXPECT_TRUE(path.HasSubpaths());
  EXPECT_EQ(path.xSegments[1].Eval(0), 3.0);
  EXPECT_EQ(path.xSegments[1].Eval(1), 9.0);
  // A line puts each control on its nearer end, here 17, 17, 19, 19, and that is the shape
  // IsStraight accepts.
  EXPECT_TRUE(path.xSegments[4].IsStraight());
  EXPECT_FALSE(path.xSegments[1].IsStraight());

  path.SetQuality(1);
  path.SetClipRect(NRECT(0, 0, 5, 5));
  path.Clear();
  EXPECT_EQ(path.GetSegmentCount(), 0);
  EXPECT_TRUE(path.subpathStarts.empty());
  EXPECT_EQ(path.quality, 0);
  EXPECT_EQ(path.currentX, 19.0);  // the current point and clip stay
  EXPECT_EQ(path.clipRect, NRECT(0, 0, 5, 5));
  EXPECT_FALSE(path.HasSubpaths());
}

TEST(CBezierPath, CopyTruncatesTheCurrentPointAndLeavesTheQuality) {
  CBezierPath a, b;
  a.SetCurrentPoint(1.5, -2.7);
  a.LineTo(3.9, -4.2);
  a.SetQuality(1);
  a.SetClipRect(NRECT(1, 2, 3, 4));
  b.CopyFrom(a);
  EXPECT_EQ(b.xSegments.size(), 1u);
  EXPECT_EQ(b.subpathStarts, a.subpathStarts);
  EXPECT_EQ(b.clipRect, a.clipRect);
  // LineTo has moved the current point to (3.9, -4.2), so those are the values truncated. The y
  // value tells truncation from flooring, which would give -5.
  EXPECT_EQ(b.currentX, 3.0);
  EXPECT_EQ(b.currentY, -4.0);
  EXPECT_EQ(b.quality, 0);
  EXPECT_EQ(FracPart(-1.25), -0.25);  // the same truncation toward zero
  EXPECT_EQ(FracPart(2.5), 0.5);
}

TEST(CBezierPath, TransformsBoundsAndCentre) {
  CBezierPath path;
  path.MoveTo(0, 0);
  path.CurveTo(10, 0, 10, 10, 20, 10);
  // The curve spans 20 by 10, and the rectangle reaches one further, to 21 and 11.
  EXPECT_EQ(path.GetSegmentBounds(1), NRECT(0, 0, 21, 11));
  path.Translate(0.5, -1.5);
  ExpectSegment(path.xSegments[1], 0.5, 10.5, 10.5, 20.5, "translated x");
  EXPECT_EQ(path.GetSegmentBounds(1), NRECT(0, -1, 21, 10));  // truncated toward zero
  path.Scale(2, -1);
  // The shift made the y controls -1.5, -1.5, 8.5, 8.5, and the factor -1 flips their signs.
  ExpectSegment(path.ySegments[1], 1.5, 1.5, -8.5, -8.5, "scaled y");
  path.CenterOnOrigin();
  // Centring moves the mean of all controls to the origin, so afterwards their sum is zero on each
  // axis. The middle of the bounding box need not be there.
  const auto sum = [](const std::vector<CBezier>& parts) {
    double s = 0;
    for (const CBezier& b : parts) s += b.p0 + b.c1 + b.c2 + b.p3;
    return s;
  };
  EXPECT_NEAR(sum(path.xSegments), 0, 1e-12);
  EXPECT_NEAR(sum(path.ySegments), 0, 1e-12);
  CBezierPath turn;
  turn.LineTo(10, 0);
  turn.Rotate(std::numbers::pi / 2);
  // Pi / 2 is not exact in a double, so its cosine is tiny but not zero and the result needs a
  // tolerance.
  EXPECT_NEAR(turn.xSegments[0].p3, 0, 1e-12);
  EXPECT_NEAR(turn.ySegments[0].p3, 10, 1e-12);
  CBezierPath empty;
  // With no controls there is no mean to take, and the call must still leave the path empty.
  empty.CenterOnOrigin();
  EXPECT_EQ(empty.GetSegmentCount(), 0);
}

TEST(CBezierPath, StepCounts) {
  // Straight segments of a given length (the 5-chord measure of a line is
  // its length).
  const struct {
    // The last two columns are the results of SegmentSteps and of SegmentStepsCoarse called with
    // default 7. Only length 10 returns that default. Quality 1 triples both counts: length 21
    // goes from 5 and 4 to 15 and 12.
    double length;
    int quality, steps, coarse;
  } cases[] = {
      {3, 0, 5, 1},  {10, 0, 5, 7}, {16, 0, 5, 3},    {21, 0, 5, 4},
      {33, 0, 5, 3}, {45, 0, 4, 4}, {105, 0, 10, 10}, {21, 1, 15, 12},
  };
  for (const auto& c : cases) {
    CBezierPath path;
    path.LineTo(c.length, 0);
    path.SetQuality(c.quality);
    EXPECT_EQ(path.SegmentSteps(0), c.steps) << c.length;
    EXPECT_EQ(path.SegmentStepsCoarse(0, 7), c.coarse) << c.length;
  }
}

TEST(CBezierPath, FlattenAppendsTheStartOnceAndSumsTheSteps) {
  CBezierPath lines;
  lines.MoveTo(1, 1);
  lines.LineTo(5, 1);
  lines.LineTo(5, 9);
  std::vector<Vector2d> out;
  lines.Flatten(out);
  // The move's start on the empty list, then its end (the same point).
  const std::vector<std::pair<double, double>> expected = {{1, 1}, {1, 1}, {5, 1}, {5, 9}};
  // Each straight segment adds just its end point, so three segments make three points, plus the
  // start that an empty list receives first.
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].x, expected[i].first) << i;
    EXPECT_EQ(out[i].y, expected[i].second) << i;
  }

  // A curve 105 long (controls on the line, so not straight): steps of 0.1
  // summed stay below 1 ten times; with quality 1, thirty times.
  for (const auto& [quality, count] : {std::pair{0, 10}, {1, 30}}) {
    CBezierPath curve;
    curve.CurveTo(35, 0, 70, 0, 105, 0);
    curve.SetQuality(quality);
    // The list is not empty, so the segment's own start is not added and the size grows by the
    // sample count alone.
    std::vector<Vector2d> pts = {{-1, -1}};
    curve.FlattenSegment(0, pts);
    ASSERT_EQ(int(pts.size()), 1 + count) << quality;
    // The first new point is one step along the curve: t = 0.1 for ten steps, 1/30 for thirty.
    EXPECT_NEAR(pts[1].x, curve.xSegments[0].Eval(quality ? 1.0 / 30 : 0.1), 1e-9);
  }
}

TEST(CBezierPath, FlattenSubpathsStartsAListAtEveryMove) {
  CBezierPath path;
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.LineTo(10, 10);
  path.MoveTo(20, 20);
  path.LineTo(30, 20);
  std::vector<std::vector<Vector2d>> lists = {{{7, 7}}};
  path.FlattenSubpaths(lists);
  ASSERT_EQ(lists.size(), 3u);
  // Even the first move opens a new list, so list 0 stays empty when a path begins with a move.
  // The old entry (7, 7) is gone as well.
  EXPECT_TRUE(lists[0].empty());
  // The move gives one point here, not the doubled start that Flatten produces on an empty list.
  ASSERT_EQ(lists[1].size(), 3u);
  EXPECT_EQ(lists[1][0].x, 0.0);
  EXPECT_EQ(lists[1][2].y, 10.0);
  ASSERT_EQ(lists[2].size(), 2u);
  EXPECT_EQ(lists[2][0].x, 20.0);
  EXPECT_EQ(lists[2][1].x, 30.0);
}

TEST(CBezierPath, WildLengthsSampleIntoBoundedLists) {
  const double inf = std::numeric_limits<double>::infinity();
  // These lengths are far outside the range of int, where converting a double is undefined
  // behaviour. NaN also fails every ordered comparison, so a limit has to catch it explicitly.
  for (const double far : {1e12, 1e300, inf, std::nan("")}) {
    CBezierPath path;
    path.CurveTo(0, far, far, far, far, 0);
    path.SetQuality(1);
    std::vector<Vector2d> out;
    path.Flatten(out);
    // The factor 3 allows for quality 1, and the extra one is the start point added to the empty
    // list.
    EXPECT_LE(out.size(), size_t(3 * kMaxSegmentSteps + 1)) << far;
    EXPECT_LE(path.SegmentStepsCoarse(0, 3), 3 * kMaxSegmentSteps) << far;
    path.GetSegmentBounds(0);  // no integer conversion of a wild value
  }
}

TEST(CBezierPath, OffsetPointsTurnToTheNextSegmentAndKeepTheirSideAtTheEnd) {
  CBezierPath path;
  path.LineTo(10, 0);
  path.LineTo(10, 10);
  double x, y;
  ASSERT_TRUE(path.GetOffsetPoint(0, 0.5, 2, x, y));
  // The segment runs along +x and a positive distance lies towards +y, so the midpoint (5, 0)
  // moves to (5, 2).
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  // t = 1 on the first segment takes the second's normal (pointing -x).
  ASSERT_TRUE(path.GetOffsetPoint(0, 1.0, 2, x, y));
  EXPECT_NEAR(x, 8, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  // At the path's end, a straight segment's end tangent keeps the side:
  // also just before 1, where the step passes the end.
  for (const double t : {1.0, 0.9999999999999999, 0.9995}) {
    // A line's second control equals its end, so the derivative vanishes at t = 1 and gives no
    // direction there. The normal still has to point to -x, giving x = 10 - 2 = 8.
    ASSERT_TRUE(path.GetOffsetPoint(1, t, 2, x, y));
    EXPECT_NEAR(x, 8, 1e-6) << t;
    // With controls 0, 0, 10, 10 the cubic reduces to 10 * (3t^2 - 2t^3), so y does not grow
    // evenly with t.
    EXPECT_NEAR(y, 10 * (3 * t * t - 2 * t * t * t), 1e-6) << t;
  }
}

TEST(CBezierPath, ClosedSplineThroughASquare) {
  const std::vector<Vector2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  CBezierPath path;
  // Two points are too few for a loop: the call returns the point count but adds no segment.
  EXPECT_EQ(path.SetClosedSpline({{1, 1}, {2, 2}}, 1.0), 2);
  EXPECT_EQ(path.GetSegmentCount(), 0);
  EXPECT_EQ(path.SetClosedSpline(square, 1.0), 4);
  ASSERT_EQ(path.GetSegmentCount(), 4);
  EXPECT_TRUE(path.subpathStarts.empty());  // only the segments are sized
  // Segment 0 runs (0,0) -> (10,0); its first control lies 3.5 from (0,0)
  // along (0,10) -> (10,0), its second 3.5 from (10,0) back along
  // (0,0) -> (10,10).
  const double d = 3.5 / std::sqrt(2.0);
  // The direction (10, -10) has equal parts, so an arm of 3.5 moves about 2.47 along each axis,
  // placing the first control near (2.47, -2.47).
  EXPECT_NEAR(path.xSegments[0].c1, d, 1e-12);
  EXPECT_NEAR(path.ySegments[0].c1, -d, 1e-12);
  EXPECT_NEAR(path.xSegments[0].c2, 10 - d, 1e-12);
  EXPECT_NEAR(path.ySegments[0].c2, -d, 1e-12);
  EXPECT_EQ(path.xSegments[3].p3, 0.0);  // the last segment closes the loop
  EXPECT_EQ(path.ySegments[3].p3, 0.0);
}

}  // namespace
}  // namespace gesk
