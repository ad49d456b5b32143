/*
 * Tests how a brush stroke collects tablet samples and reshapes them: thinning and averaging on
 * input, then extrapolation, interpolation and smoothing over the stored points. The fixture sets
 * up a headless platform whose clock moves only when a test advances it, so time-based thinning is
 * repeatable. Input tests feed samples through the stroke's own entry point, while the geometry
 * tests write the point list directly and so bypass thinning and averaging.
 */
#include "brush/Stroke.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brush/BrushInfo.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

TStrokePoint Sample(double x, double y, double pressure = 0.5, uint32_t time = 0) {
  TStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  p.time = time;
  return p;
}

class CStrokeTest : public ::testing::Test {
 protected:
  // Declaration order matters: the scope is built from this object's services, and reverse
  // destruction ends the scope while the platform still exists.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};

  // Stamps the sample with the current fake tick, so only Advance() puts time between two offers.
  // The sample is a local, so whatever AddPoint writes back into it is dropped here.
  bool Offer(double x, double y, double scale = 1, bool force = false, bool pad = false) {
    TStrokePoint p = Sample(x, y, 0.5, platform.tick.GetTickMs());
    return stroke.AddPoint(p, scale, force, pad);
  }

  CStroke stroke;
};

TEST_F(CStrokeTest, FirstSampleIsTakenAndPaddedSevenTimes) {
  EXPECT_TRUE(Offer(3, 4, 1, false, true));
  EXPECT_EQ(stroke.GetPoints().size(), 7u);
  EXPECT_TRUE(Offer(5, 4, 1, false, true));  // padding only for the first
  EXPECT_EQ(stroke.GetPoints().size(), 8u);
}

TEST_F(CStrokeTest, ThinningStartsAtEightSamplesAndDuplicatesAreRefused) {
  // Below 8 samples everything is taken, however close and quick...
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Offer(0.01 * i, 0)) << i;
  // ... except an exact repeat of the last position, even when forced.
  EXPECT_FALSE(Offer(0.07, 0, 1, true));
  stroke.keepDuplicates = 1;
  EXPECT_TRUE(Offer(0.07, 0, 1, true));
  stroke.keepDuplicates = 0;

  // Refused samples leave the list unchanged, so the four offers below add only three points.
  const size_t n = stroke.GetPoints().size();
  platform.tick.Advance(1);
  EXPECT_FALSE(Offer(1.07, 0));          // 1 ms and 1 pixel: refused
  EXPECT_TRUE(Offer(1.07, 0, 1, true));  // unless forced
  EXPECT_TRUE(Offer(2.07, 0, 6));        // 1 canvas pixel at zoom 6 is 6 on screen
  platform.tick.Advance(50);
  // Only 0.01 pixel from the last point, so distance alone would refuse it; either enough time or
  // enough distance is sufficient.
  EXPECT_TRUE(Offer(2.08, 0));  // the time has passed
  EXPECT_EQ(stroke.GetPoints().size(), n + 3);
}

TEST_F(CStrokeTest, AveragingWindow) {
  stroke.pointCounter = 2;
  const double xs[] = {0, 3, 6, 12};
  // Declared outside the loop because AddPoint writes the averaged values back into its argument,
  // and the checks below read the last result.
  TStrokePoint p;
  for (const double x : xs) {
    p = Sample(x, 2 * x, x / 12);
    p.azimuth = 0.25;
    stroke.AddPoint(p, 1, false, false);
  }
  // The fourth is the mean of the second, third and fourth raw samples.
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_DOUBLE_EQ(p.y, 14);
  EXPECT_DOUBLE_EQ(p.pressure, 7.0 / 12);
  EXPECT_EQ(p.azimuth, 0.25);
  // The window holds pointCounter earlier raw samples plus the newest: 2 + 1 = 3, here x = 3, 6
  // and 12, mean 7.
  EXPECT_EQ(stroke.rawPoints.size(), 3u);
  EXPECT_DOUBLE_EQ(stroke.GetPoints().back().x, 7);
}

TEST_F(CStrokeTest, ExtrapolationCurlsOnFromTheEnds) {
  EXPECT_EQ(stroke.GetPointExtrapolated(-1).x, 0.0);  // empty: a zeroed sample
  for (int i = 0; i < 4; ++i) {
    TStrokePoint p = Sample(10 * i, 0, 0.3 + 0.2 * i, 100 + 10 * i);
    p.altitude = 0.5;
    stroke.points.push_back(p);
  }
  const TStrokePoint before = stroke.GetPointExtrapolated(-3);
  EXPECT_NEAR(before.x, -12, 1e-9);  // 3 steps of 0.4 segments back
  EXPECT_NEAR(before.y, 0, 1e-9);
  EXPECT_EQ(before.pressure, 0.0);  // 0.3 - 3 x 0.2, clamped
  EXPECT_EQ(before.altitude, 0.5);
  // Time continues at the spacing of the end samples, unscaled by 0.4: 100 - 3 x 10.
  EXPECT_EQ(before.time, 70u);
  const TStrokePoint after = stroke.GetPointExtrapolated(5);
  // Index 5 is two steps past the last index, 3: 30 + 2 x 4.
  EXPECT_NEAR(after.x, 38, 1e-9);
  EXPECT_EQ(after.pressure, 1.0);  // 0.9 + 2 x 0.2, clamped
  EXPECT_EQ(after.time, 150u);
  EXPECT_EQ(stroke.GetPointExtrapolated(2).x, 20.0);

  // Keeps turning: (0,0) (10,0) (10,10) goes on to (6,10), then turns down.
  stroke.points = {Sample(0, 0), Sample(10, 0), Sample(10, 10)};
  const TStrokePoint one = stroke.GetPointExtrapolated(3);
  EXPECT_NEAR(one.x, 6, 1e-9);
  EXPECT_NEAR(one.y, 10, 1e-9);
  const TStrokePoint two = stroke.GetPointExtrapolated(4);
  EXPECT_NEAR(two.x, 6, 1e-9);
  EXPECT_NEAR(two.y, 6, 1e-9);

  // Two samples contain no turn to continue, so an index outside the list yields the nearest end
  // point.
  stroke.points = {Sample(1, 2), Sample(3, 4)};
  EXPECT_EQ(stroke.GetPointExtrapolated(-3).x, 1.0);
  EXPECT_EQ(stroke.GetPointExtrapolated(9).x, 3.0);
}

TEST_F(CStrokeTest, LinearAndCardinalInterpolation) {
  stroke.points = {Sample(0, 0, 0), Sample(10, 0, 1), Sample(20, 10, 0.5), Sample(40, 10, 0)};
  double x, y, p, d;
  EXPECT_TRUE(stroke.InterpolateLinear(1, 0.25, x, y, p, d));
  EXPECT_DOUBLE_EQ(x, 12.5);
  EXPECT_DOUBLE_EQ(y, 2.5);
  EXPECT_DOUBLE_EQ(p, 0.875);
  // The distance is the length of the whole segment, sqrt(10² + 10²), and does not depend on t.
  EXPECT_DOUBLE_EQ(d, std::sqrt(200.0));
  // Tension 0.2: controls (14, 2) and (14, 8); at t = 0.5 the cubic gives
  // (10 + 3 x 14 + 3 x 14 + 20) / 8 and (0 + 6 + 24 + 10) / 8.
  EXPECT_TRUE(stroke.InterpolateCurve(1, 0.5, x, y, p, d));
  EXPECT_DOUBLE_EQ(x, 14.25);
  EXPECT_DOUBLE_EQ(y, 5);
  // Pressure stays linear between the two samples even on the curve: halfway from 1 to 0.5.
  EXPECT_DOUBLE_EQ(p, 0.75);
  EXPECT_DOUBLE_EQ(d, std::sqrt(200.0));
  // At the first pair the neighbour before clamps to the start: controls
  // (2, 0) and (6, -2).
  EXPECT_TRUE(stroke.InterpolateCurve(0, 0.5, x, y, p, d));
  EXPECT_DOUBLE_EQ(x, 4.25);
  EXPECT_DOUBLE_EQ(y, -0.75);
  // Still the straight distance between the two samples, not the length of the curve.
  EXPECT_DOUBLE_EQ(d, 10);
}

TEST_F(CStrokeTest, SmoothingUsesEarlierReplacements) {
  stroke.SmoothPoint(0);  // empty: nothing
  stroke.points = {Sample(0, 0, 0), Sample(3, 0, 0.3), Sample(6, 3, 0.6), Sample(9, 0, 0.9)};
  stroke.points[1].twist = 0.7;
  const TStrokePoint avg = stroke.AverageOf3(1);
  EXPECT_DOUBLE_EQ(avg.x, 3);
  EXPECT_DOUBLE_EQ(avg.y, 1);
  EXPECT_DOUBLE_EQ(avg.pressure, 0.3);
  // Twist comes from the middle sample; a mean with its zero neighbours would give about 0.23.
  EXPECT_EQ(avg.twist, 0.7);
  stroke.SmoothPoint(1);
  stroke.SmoothPoint(2);
  // The 1 is the value SmoothPoint(1) has just stored, not the original 0, so the order of the
  // calls affects the result.
  EXPECT_DOUBLE_EQ(stroke.points[2].y, (1 + 3 + 0) / 3.0);
  stroke.SmoothPoint(3);  // the last, its right neighbour clamped to itself
  EXPECT_DOUBLE_EQ(stroke.points[3].x, (6 + 9 + 9) / 3.0);
  EXPECT_EQ(stroke.GetPoint(-5).x, 0.0);
  // Out-of-range indexes clamp to the ends, and the reference is to the stored element itself, not
  // to a copy.
  EXPECT_EQ(&stroke.GetPointRef(99), &stroke.points[3]);
}

TEST_F(CStrokeTest, CopyAndClearKeepTheSettings) {
  stroke.minTime = 25;
  stroke.minDistance = 1.0;
  stroke.keepDuplicates = 1;
  stroke.lagOnePoint = 0;
  stroke.smoothLatest = 0;
  stroke.pointCounter = 3;
  stroke.points = {Sample(1, 1)};
  stroke.rawPoints = {Sample(2, 2)};
  stroke.bounds.Set(1, 2, 3, 4);
  CBrushStroke copy;
  EXPECT_EQ(copy.GetBrush(), nullptr);
  copy.CopyFrom(stroke);
  EXPECT_EQ(copy.GetPoints().size(), 1u);
  // Only the points and settings are carried over; the averaging window and the bounds start empty
  // in the copy.
  EXPECT_TRUE(copy.rawPoints.empty());
  EXPECT_TRUE(copy.bounds.IsEmpty());
  EXPECT_EQ(copy.GetMinTime(), 25u);
  EXPECT_EQ(copy.GetMinDistance(), 1.0);
  EXPECT_TRUE(copy.GetKeepDuplicates());
  EXPECT_FALSE(copy.GetLagOnePoint());
  EXPECT_FALSE(copy.GetSmoothLatest());
  EXPECT_EQ(copy.GetPointCounter(), 3);
  stroke.Clear();
  EXPECT_TRUE(stroke.points.empty() && stroke.rawPoints.empty() && stroke.bounds.IsEmpty());
  EXPECT_EQ(stroke.minTime, 25u);
  CBrushInfo brush;
  copy.SetBrush(&brush);
  EXPECT_EQ(copy.GetBrush(), &brush);
}

TEST(TStrokePoint, ClampTabletValues) {
  TStrokePoint p = Sample(-5, 900, 1.5);
  p.azimuth = -0.1;
  p.altitude = -2;
  p.twist = 3;
  p.ClampTabletValues();
  // Position is not a tablet value and keeps its sign; altitude may go down to -1, whereas azimuth
  // stops at 0.
  EXPECT_EQ(p.x, -5.0);
  EXPECT_EQ(p.pressure, 1.0);
  EXPECT_EQ(p.azimuth, 0.0);
  EXPECT_EQ(p.altitude, -1.0);
  EXPECT_EQ(p.twist, 1.0);
  p.Clear();
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.time, 0u);
}

}  // namespace
}  // namespace gesk
