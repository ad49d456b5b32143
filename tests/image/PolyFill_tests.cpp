/*
 * Fills outlines into a small image and reads pixels back, for the even-odd and the non-zero rule,
 * with and without anti-aliasing. The options passed to a fill also carry its result out: the fill
 * grows their dirty rectangle, which must stay empty when nothing is drawn. The shapes are chosen
 * so that a wrong rounding, a double blend or coverage left over from another row shows in a pixel
 * that can be worked out by hand.
 */
#include "image/PolyFill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/Image32.h"

namespace gesk {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// The outline is left open: the fill joins the last corner to the first.
TPolygon Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Five points of a star drawn as one outline, each joined to the point two
// steps further round.
TPolygon Pentagram(double cx, double cy, double r) {
  TPolygon p;
  for (int i = 0; i < 5; ++i) {
    // Each step turns 144 degrees, twice the 72 between neighbouring points. The start at -90
    // degrees is the top point, as y grows downward.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

TPolyFillOptions Options(bool antiAlias) {
  TPolyFillOptions o;
  // Must come before the flags are set, because it clears them.
  InitPolyFillOptions(o);
  o.fractionalEnds = o.superSample = antiAlias;
  return o;
}

class PolyFillTest : public ::testing::Test {
 protected:
  // Starting from transparent black lets a test read an untouched pixel as 0 and take alpha as the
  // coverage that was drawn.
  PolyFillTest() : image(32, 32) { image.Fill(0); }
  int Alpha(int x, int y) const { return static_cast<int>(image.GetPixel(x, y) >> 24); }

  CImage32 image;
};

TEST_F(PolyFillTest, SquareFillsItsPixelsExactly) {
  TPolyFillOptions o = Options(false);
  ASSERT_TRUE(FillPolygon(image, Square(10, 10, 20, 20), kRed, 255, o));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(image.GetPixel(x, y), inside ? kRed : 0u) << x << "," << y;
    }
  }
  // The rectangle is x, y, width, height. Its 11 columns reach one past the ten that were filled,
  // so it bounds the change without fitting it tightly.
  EXPECT_EQ(o.dirty, NRECT(10, 10, 11, 10));
}

TEST_F(PolyFillTest, HalfPixelSquareSamplesPixelCentres) {
  // Rows are sampled at y + 0.5: rows 10..19, and the rounded ends give
  // columns 11..20.
  TPolyFillOptions o = Options(false);
  ASSERT_TRUE(FillPolygon(image, Square(10.5, 10.5, 20.5, 20.5), kRed, 255, o));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 11 && x <= 20 && y >= 10 && y <= 19;
      ASSERT_EQ(image.GetPixel(x, y), inside ? kRed : 0u) << x << "," << y;
    }
  }
}

TEST_F(PolyFillTest, AntiAliasedSquareOnWholePixelsIsSolid) {
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(FillPolygon(image, Square(10, 10, 20, 20), kRed, 255, o));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(image.GetPixel(x, y), inside ? kRed : 0u) << x << "," << y;
    }
  }
}

TEST_F(PolyFillTest, AntiAliasedHalfPixelSquareGivesFractionalBorders) {
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(FillPolygon(image, Square(10.5, 10.5, 20.5, 20.5), kRed, 255, o));
  // An edge at .5 covers half a pixel, giving 127 or 128, and the two side columns add up to 255.
  // A corner is covered by half in both directions, so it gets a quarter, 63 or 64.
  const struct {
    int x, y, alpha;
  } cases[] = {
      {15, 15, 255}, {10, 15, 128}, {20, 15, 127}, {15, 10, 127}, {15, 20, 127},
      {10, 10, 64},  {20, 10, 63},  {10, 20, 64},  {20, 20, 63},  {9, 15, 0},
      {21, 15, 0},   {15, 9, 0},    {15, 21, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Alpha(c.x, c.y), c.alpha) << c.x << "," << c.y;
  // Coverage goes into alpha alone; the colour of a border pixel stays full red.
  EXPECT_EQ(image.GetPixel(10, 15) & 0xFFFFFF, kRed & 0xFFFFFF);
}

TEST_F(PolyFillTest, OverlappingSubPathsLeaveTheOverlapOpen) {
  TPolyFillOptions o = Options(false);
  ASSERT_TRUE(FillPolygons(image, {Square(4, 4, 16, 16), Square(10, 10, 24, 24)}, kRed, 255, o));
  EXPECT_EQ(image.GetPixel(5, 5), kRed);
  EXPECT_EQ(image.GetPixel(20, 20), kRed);
  // Pixel (12, 12) lies in both squares, so a scanline has crossed two edges before it, and an
  // even count means outside.
  EXPECT_EQ(image.GetPixel(12, 12), 0u);
  TPolyFillOptions bad = Options(false);
  // The second outline has just two points, and that fails the whole call: the valid square beside
  // it does not grow the dirty rectangle either.
  EXPECT_FALSE(FillPolygons(image, {Square(0, 0, 2, 2), {{1, 1}, {2, 2}}}, kRed, 255, bad));
  EXPECT_TRUE(bad.dirty.IsEmpty());
}

TEST_F(PolyFillTest, PentagramIsHollowEvenOddAndSolidNonZero) {
  for (bool aa : {false, true}) {
    image.Fill(0);
    TPolyFillOptions o = Options(aa);
    ASSERT_TRUE(FillPolygon(image, Pentagram(16, 16, 15), kRed, 255, o));
    EXPECT_EQ(image.GetPixel(16, 16), 0u) << aa;
    EXPECT_EQ(image.GetPixel(16, 4), kRed) << aa;  // the top arm
    // Without this the arm drawn by the even-odd fill would still be there and the check at (16,
    // 4) would prove nothing.
    image.Fill(0);
    ASSERT_TRUE(FillPolygonNonZero(image, Pentagram(16, 16, 15), kRed, 255, o));
    EXPECT_EQ(image.GetPixel(16, 16), kRed) << aa;
    EXPECT_EQ(image.GetPixel(16, 4), kRed) << aa;
  }
}

TEST_F(PolyFillTest, TranslucentNonZeroBlendsSharedPixelsOnce) {
  // The middle of the star has winding 2 and meets the arms at fractional
  // positions; every pixel must be blended at most once.
  for (bool aa : {false, true}) {
    image.Fill(0);
    TPolyFillOptions o = Options(aa);
    ASSERT_TRUE(FillPolygonNonZero(image, Pentagram(16, 16, 15), kRed, 128, o));
    // A second blend of the same half-opaque red would lift alpha from 128 to about 192, so the
    // highest alpha in the image tells whether a pixel was drawn twice.
    int most = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) most = std::max(most, Alpha(x, y));
    }
    EXPECT_EQ(most, 128) << aa;
    EXPECT_EQ(Alpha(16, 16), 128) << aa;
  }
}

TEST_F(PolyFillTest, RowWithTooManyCrossingsIsLeftOut) {
  // A comb of 150 teeth over rows 0..20 standing on a solid base 20..30:
  // rows through the teeth cross 300 edges.
  CImage32 wide(400, 32);
  wide.Fill(0);
  TPolygon comb = {{0, 30}, {0, 0}};
  // Tooth i adds a valley at (2i + 1, 20) and a tip at (2i + 2, 0), so the last tip stands at x =
  // 300.
  for (int i = 0; i < 150; ++i) {
    comb.push_back({i * 2 + 1.0, 20});
    comb.push_back({i * 2 + 2.0, 0});
  }
  comb.push_back({302, 30});
  for (bool aa : {false, true}) {
    wide.Fill(0);
    TPolyFillOptions o = Options(aa);
    // The call still succeeds, because the crossing limit applies to each row by itself: row 25
    // meets just the two outer sides and is filled.
    EXPECT_TRUE(FillPolygon(wide, comb, kRed, 255, o));
    EXPECT_EQ(wide.GetPixel(1, 5), 0u) << aa;
    EXPECT_EQ(wide.GetPixel(100, 25), kRed) << aa;
  }
}

// Three ways to have no work: too few points, an outline wholly above the image, and one wholly
// below its 32 rows. Each returns false and leaves the dirty rectangle and the pixels alone.
TEST_F(PolyFillTest, NothingToFill) {
  TPolyFillOptions o = Options(false);
  EXPECT_FALSE(FillPolygon(image, {{0, 0}, {5, 5}}, kRed, 255, o));
  EXPECT_FALSE(FillPolygon(image, Square(0, -20, 10, -5), kRed, 255, o));
  EXPECT_FALSE(FillPolygonNonZero(image, Square(0, 40, 10, 50), kRed, 255, o));
  EXPECT_TRUE(o.dirty.IsEmpty());
  EXPECT_TRUE(image.IsAll(0));
}

TEST_F(PolyFillTest, AbsurdCoordinatesAreSurvived) {
  for (bool aa : {false, true}) {
    TPolyFillOptions o = Options(aa);
    // The return values are left unchecked on purpose of the inputs: with NaN or 1e300 the point
    // is that the calls come back and stay within the image.
    FillPolygon(image, {{0, 0}, {NAN, 10}, {20, 20}, {5, 30}}, kRed, 255, o);
    FillPolygonNonZero(image, {{-1e300, 2}, {1e300, 3}, {1e300, 1e300}, {4, 1e18}}, kRed, 128, o);
  }
  // Row 0 lies above all points of the second outline, the topmost of which is at y = 2.
  EXPECT_EQ(image.GetPixel(31, 0), 0u);
}

TEST_F(PolyFillTest, ClipsToTheImageAndGrowsDirtyThere) {
  TPolyFillOptions o = Options(true);
  EXPECT_TRUE(FillPolygon(image, Square(-10, -10, 50, 50), kRed, 255, o));
  EXPECT_TRUE(image.IsAll(kRed));
  EXPECT_EQ(o.dirty, NRECT(0, 0, 32, 32));
}

TEST_F(PolyFillTest, RoundedSubScanlineSpansLeaveNoCoverageBehind) {
  // Without fractional ends a span narrower than a pixel rounds to the one
  // pixel right of it; its coverage must not reach the rows below.
  TPolyFillOptions o = Options(false);
  // Set after Options(false) to get the mixed case: sub-scanlines are on while span ends are still
  // rounded to whole pixels.
  o.superSample = true;
  ASSERT_TRUE(
      FillPolygons(image, {Square(10.6, 2, 10.9, 5), Square(0, 10.5, 30, 12)}, kRed, 255, o));
  EXPECT_EQ(Alpha(11, 3), 255);
  // Row 10 is half covered by the wide square, hence 127 throughout. Coverage left behind by the
  // narrow one would make column 11 stand out.
  for (int x = 0; x < 30; ++x) ASSERT_EQ(Alpha(x, 10), 127) << x;
}

}  // namespace
}  // namespace gesk
