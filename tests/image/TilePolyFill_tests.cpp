/*
 * Fills polygons, spans, pixels and lines on tiled images and checks which pixels are painted,
 * which tiles come into being and what dirty rect is reported. The typed tests run the same
 * outlines at all three depths through one ink per depth, with a fresh 300 x 200 image for each
 * test. Even-odd fills come first, then the span, pixel and line primitives with exact coverage
 * values, and last the winding rule for one outline and for several together. Tests that loop over
 * antialiasing reuse the image or make new ones, so paint from one pass cannot satisfy the next.
 */
#include "image/TilePolyFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "image/Image32.h"
#include "image/TileLines.h"

namespace gesk {
namespace {

// The corners run clockwise on screen, so two squares wind the same way unless one is reversed.
TPolygon Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Both settings go on or off together here; a test that needs them apart sets the field itself.
TPolyFillOptions Options(bool antiAlias) {
  TPolyFillOptions o;
  InitPolyFillOptions(o);
  o.fractionalEnds = o.superSample = antiAlias;
  return o;
}

// The three depths with one ink each.
template <class TTile>
struct Ink;
// Painted asks for the exact ink, so at 32 and 8 bits a partly covered pixel counts as not
// painted. A bit has no such middle value.
template <>
struct Ink<CImageTile32> {
  static constexpr uint32_t value = 0xFF00FF00u;
  static bool Painted(const CImageTile32& im, int x, int y) { return im.GetPixel(x, y) == value; }
};
template <>
struct Ink<CImageTile8> {
  static constexpr uint8_t value = 255;
  static bool Painted(const CImageTile8& im, int x, int y) { return im.GetPixel(x, y) == 255; }
};
template <>
struct Ink<CImageTile1> {
  static constexpr int value = 1;
  static bool Painted(const CImageTile1& im, int x, int y) { return im.GetPixel(x, y) == 1; }
};

template <class TTile>
class TiledFill : public ::testing::Test {
 protected:
  // With tiles of 128 pixels this makes 3 x 2 tiles, the last column and row only partly inside
  // the image.
  TiledFill() { image.Resize(300, 200); }

  // Whether exactly the pixels x0..x1, y0..y1 (inclusive) are painted in
  // the top-left 40 x 40.
  void ExpectBlock(int x0, int x1, int y0, int y1) {
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        // An ASSERT ends the helper at the first wrong pixel, so a misplaced block gives one
        // message instead of up to 1600.
        ASSERT_EQ(Ink<TTile>::Painted(image, x, y), inside) << x << "," << y;
      }
    }
  }

  TTile image;
};

using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(TiledFill, Depths);

TYPED_TEST(TiledFill, SquareOnWholePixels) {
  TPolyFillOptions o = Options(false);
  ASSERT_TRUE(FillPolygon(this->image, Square(10, 10, 20, 20), Ink<TypeParam>::value, 255, o));
  this->ExpectBlock(10, 19, 10, 19);
  // Dirty is one column wider than the paint: the right end at 20 counts as a column, giving
  // 10..20, while the rows are 10..19.
  EXPECT_EQ(o.dirty, NRECT(10, 10, 11, 10));
}

TYPED_TEST(TiledFill, HalfPixelSquareSamplesRowTops) {
  // Tiled rows are sampled at their top edge: rows 11..20, where a plain
  // image samples pixel centres and fills rows 10..19.
  TPolyFillOptions o = Options(false);
  ASSERT_TRUE(
      FillPolygon(this->image, Square(10.5, 10.5, 20.5, 20.5), Ink<TypeParam>::value, 255, o));
  this->ExpectBlock(11, 20, 11, 20);
}

TYPED_TEST(TiledFill, AntiAliasedSquareFillsWholePixels) {
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(FillPolygon(this->image, Square(10, 10, 20, 20), Ink<TypeParam>::value, 255, o));
  this->ExpectBlock(10, 19, 10, 19);
}

TYPED_TEST(TiledFill, TooManyCrossingsStopWithEarlierRowsKept) {
  // A solid band over rows 0..10 with 150 teeth hanging below it: rows
  // through the teeth cross 300 edges.
  TPolygon comb = {{0, 0}, {302, 0}, {302, 10}};
  // Teeth are added from right to left to carry on from the band's right side. Tooth 149 goes from
  // (300, 10) to its tip at (299, 30), and the next one starts at (298, 10), so neighbours share a
  // corner on y = 10.
  for (int i = 149; i >= 0; --i) {
    comb.push_back({i * 2 + 2.0, 10});
    comb.push_back({i * 2 + 1.0, 30});
  }
  comb.push_back({0, 10});
  for (bool aa : {false, true}) {
    // Both passes share the fixture's image, so the paint of the first must go before the second
    // is judged.
    this->image.FreeAllTiles();
    TPolyFillOptions o = Options(aa);
    EXPECT_FALSE(FillPolygon(this->image, comb, Ink<TypeParam>::value, 255, o)) << aa;
    EXPECT_TRUE(Ink<TypeParam>::Painted(this->image, 100, 5)) << aa;
    // Tooth 49 has its tip at (99, 30) and spans 98.5 to 99.5 at y = 20, so pixel 99 is one that a
    // filled row would reach.
    EXPECT_FALSE(Ink<TypeParam>::Painted(this->image, 99, 20)) << aa;
  }
}

TYPED_TEST(TiledFill, AntiAliasedFillFarRightCreatesNoTileOnTheLeft) {
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(FillPolygon(this->image, {{260.3, 20.2}, {290.6, 60.7}, {270.1, 150.5}},
                          Ink<TypeParam>::value, 255, o));
  // The triangle starts at x = 260.3 and tile column 2 at 256. Writing zeros along the whole row
  // would show up here as tiles in columns 0 and 1.
  for (int r = 0; r < this->image.TileRows(); ++r) {
    EXPECT_FALSE(this->image.HasTile(0, r)) << r;
    EXPECT_FALSE(this->image.HasTile(1, r)) << r;
  }
  EXPECT_TRUE(this->image.HasTile(2, 0));
}

TYPED_TEST(TiledFill, FractionalSpanToTheRightEdgeStaysInTheRow) {
  // 256 wide: the row buffer ends exactly at the image's width.
  this->image.Resize(256, 4);
  TPolyFillOptions o = Options(true);
  // The right end, 256, is one past the last column, so it must close column 255 in full without
  // touching a pixel beyond it.
  ASSERT_TRUE(FillPolygon(this->image, Square(240.5, 0, 256, 4), Ink<TypeParam>::value, 255, o));
  EXPECT_TRUE(Ink<TypeParam>::Painted(this->image, 255, 2));
  EXPECT_FALSE(Ink<TypeParam>::Painted(this->image, 239, 2));
}

TYPED_TEST(TiledFill, AntiAliasedDirtyReachesTheCellRightOfAFractionalEnd) {
  // Sampled rows grow dirty by floor(left) and ceil(right) of their spans;
  // only an end at or beyond the width is pulled back to the last column,
  // so a right end at 19.5 on a 20-wide image reaches cell 20.
  this->image.Resize(20, 20);
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(
      FillPolygon(this->image, Square(10.5, 10.5, 19.5, 12.5), Ink<TypeParam>::value, 255, o));
  // Columns 10..20 give the width 11, and the touched rows 10..12 give the height 3.
  EXPECT_EQ(o.dirty, NRECT(10, 10, 11, 3));
}

TYPED_TEST(TiledFill, OutlinesLeftOfTheImageLeaveItsFirstColumnAlone) {
  // Spans wholly left of the image are clipped to nothing, not to column 0.
  const TPolygon left = {{-10, 2}, {-5, 2}, {-0.2, 12}, {-8, 14}};
  for (bool aa : {false, true}) {
    this->image.FreeAllTiles();
    TPolyFillOptions o = Options(aa);
    FillPolygon(this->image, left, Ink<TypeParam>::value, 255, o);
    FillPolygonNonZero(this->image, left, Ink<TypeParam>::value, 255, o);
    // Both fill rules have drawn on the same image by now, so a tile created by either one fails
    // here.
    EXPECT_FALSE(this->image.HasAnyTile()) << aa;
  }
}

TYPED_TEST(TiledFill, NothingToFill) {
  TPolyFillOptions o = Options(false);
  // Two points enclose no area, and the two squares lie below the 200 rows and above row 0. Each
  // of these reports false.
  EXPECT_FALSE(FillPolygon(this->image, {{0, 0}, {5, 5}}, Ink<TypeParam>::value, 255, o));
  EXPECT_FALSE(FillPolygon(this->image, Square(0, 210, 10, 220), Ink<TypeParam>::value, 255, o));
  EXPECT_FALSE(FillPolygon(this->image, Square(0, -20, 10, -1), Ink<TypeParam>::value, 255, o));
  EXPECT_TRUE(o.dirty.IsEmpty());
  EXPECT_FALSE(this->image.HasAnyTile());
}

// Both vertical sides cut a pixel in half, yet they round differently: the left end gets 255 -
// trunc(0.5 x 255) = 128 and the right end trunc(0.5 x 255) = 127. A bit is set from 128 up, so
// only the left one is painted.
TEST(TiledFill, BitsNeedHalfCoverage) {
  CImageTile1 image;
  image.Resize(64, 64);
  TPolyFillOptions o = Options(true);
  ASSERT_TRUE(FillPolygon(image, Square(10.5, 10.5, 20.5, 20.5), 1, 255, o));
  EXPECT_EQ(image.GetPixel(10, 15), 1);  // coverage 128
  EXPECT_EQ(image.GetPixel(20, 15), 0);  // 127
  EXPECT_EQ(image.GetPixel(15, 10), 0);  // 127
  EXPECT_EQ(image.GetPixel(15, 15), 1);
}

TEST(TiledSpans, FractionalEndsWeighTheEndPixels) {
  CImageTile32 image;
  image.Resize(16, 4);
  ASSERT_TRUE(BlendHSpanAA(image, 3.7, 5.2, 1, 0xFF000000u, 255));
  EXPECT_EQ(image.GetPixel(2, 1), 0u);
  // The left end subtracts the uncovered part from 255, which rounds up: 0.7 x 255 = 178.5 is cut
  // to 178 and leaves 77, where cutting 0.3 x 255 directly would give 76.
  EXPECT_EQ(image.GetPixel(3, 1) >> 24, 77u);  // 255 - trunc(0.7 x 255)
  EXPECT_EQ(image.GetPixel(4, 1), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(5, 1) >> 24, 51u);  // trunc(0.2 x 255)
  EXPECT_EQ(image.GetPixel(6, 1), 0u);
  // Row 4 is one past the last row, and a span from 20 starts beyond the width of 16; both are
  // refused.
  EXPECT_FALSE(BlendHSpanAA(image, 1, 3, 4, 0xFF000000u, 255));
  EXPECT_FALSE(BlendHSpanAA(image, 20, 30, 1, 0xFF000000u, 255));
}

TEST(TiledSpans, WholeSpansClampAndLeaveZerosUnstored) {
  CImageTile8 gray;
  gray.Resize(300, 10);
  EXPECT_FALSE(LerpHSpan(gray, 300, 400, 2, 255, 255));
  EXPECT_FALSE(LerpHSpan(gray, 1, 2, -1, 255, 255));
  // The ends may come in either order and beyond the image. The span still counts as drawn,
  // although its zeros need no storage.
  ASSERT_TRUE(LerpHSpan(gray, 260, -5, 2, 0, 255));  // zeros: no tile
  EXPECT_FALSE(gray.HasAnyTile());
  ASSERT_TRUE(LerpHSpan(gray, 299, 250, 2, 200, 255));
  EXPECT_EQ(gray.GetPixel(250, 2), 200);
  EXPECT_EQ(gray.GetPixel(299, 2), 200);
  EXPECT_EQ(gray.GetPixel(249, 2), 0);
  // Pixels 250..299 lie in tile columns 1 and 2, so column 0 stays missing.
  EXPECT_FALSE(gray.HasTile(0, 0));

  CImageTile32 colour;
  colour.Resize(20, 2);
  // Both ends are inclusive: -3..4 is clipped to the five pixels 0..4.
  ASSERT_TRUE(BlendHSpan(colour, -3, 4, 0, 0xFF112233u, 255));
  EXPECT_EQ(colour.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(colour.GetPixel(4, 0), 0xFF112233u);
  EXPECT_EQ(colour.GetPixel(5, 0), 0u);

  CImageTile1 bits;
  bits.Resize(128, 2);
  // The ends are put in order and 130 is held to 127. The last argument is 0 and the bits are
  // still expected.
  ASSERT_TRUE(SetHSpan(bits, 130, 125, 1, 1, 0));
  EXPECT_EQ(bits.GetPixel(125, 1), 1);
  EXPECT_EQ(bits.GetPixel(127, 1), 1);
  EXPECT_EQ(bits.GetPixel(124, 1), 0);
}

TEST(TiledSpans, BitSpanEndingAtTheWidthIsClamped) {
  // trunc(128 - 120 + 1) = 9 pixels from 120 would reach pixel 128, one
  // past a row buffer that ends at the image's width.
  CImageTile1 bits;
  bits.Resize(128, 2);
  ASSERT_TRUE(SetHSpanD(bits, 120.0, 128.0, 0, 1, 255));
  for (int x = 120; x < 128; ++x) EXPECT_EQ(bits.GetPixel(x, 0), 1) << x;
  EXPECT_EQ(bits.GetPixel(119, 0), 0);
  ASSERT_TRUE(SetHSpanD(bits, 3.5, 1.2, 1, 1, 255));  // ordered: trunc(3.3) pixels from 1
  EXPECT_EQ(bits.GetPixel(0, 1), 0);
  EXPECT_EQ(bits.GetPixel(1, 1), 1);
  EXPECT_EQ(bits.GetPixel(3, 1), 1);
  EXPECT_EQ(bits.GetPixel(4, 1), 0);
}

TEST(TiledPixels, ZeroValuesCreateNoTile) {
  CImageTile8 gray;
  gray.Resize(300, 300);
  LerpPixel(gray, 5, 5, 0, 255);
  LerpPixel(gray, -1, 5, 255, 255);
  LerpPixel(gray, 300, 5, 255, 255);
  LerpPixel(gray, 5, 5, 1, 100);  // 1 x 100 / 255 is still 0
  EXPECT_FALSE(gray.HasAnyTile());
  // 200 x 128 / 255 is 100.4, truncated to 100.
  LerpPixel(gray, 5, 5, 200, 128);
  EXPECT_EQ(gray.GetPixel(5, 5), 100);

  CImageTile1 bits;
  bits.Resize(300, 300);
  SetBitIfOpaque(bits, 7, 7, 0, 255);
  SetBitIfOpaque(bits, 7, 7, 1, 127);  // stores nothing
  EXPECT_FALSE(bits.HasAnyTile());
  SetBitIfOpaque(bits, 7, 7, 1, 128);
  EXPECT_EQ(bits.GetPixel(7, 7), 1);
  // From 128 up the value is stored whatever it is, so a 0 clears a bit that is already set.
  SetBitIfOpaque(bits, 7, 7, 0, 200);
  EXPECT_EQ(bits.GetPixel(7, 7), 0);
}

TEST(TiledLines, BitLineRoundsTheMinorAxis) {
  CImageTile1 bits;
  bits.Resize(16, 16);
  ASSERT_TRUE(DrawLine(bits, 0, 0, 4, 2, 1, 255));
  // The slope is 0.5, so the minor values 0, 0.5, 1, 1.5 and 2 round half up to 0, 1, 1, 2 and 2.
  // The count of 5 rules out stray pixels.
  const int want[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  int set = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) set += bits.GetPixel(x, y);
  }
  EXPECT_EQ(set, 5);
  for (const auto& p : want) EXPECT_EQ(bits.GetPixel(p[0], p[1]), 1) << p[0] << "," << p[1];
  ASSERT_TRUE(DrawLine(bits, 10, 12, 10, 3, 1, 255));  // vertical, drawn from the top
  EXPECT_EQ(bits.GetPixel(10, 3), 1);
  EXPECT_EQ(bits.GetPixel(10, 12), 1);
  EXPECT_FALSE(DrawLine(bits, 20, 0, 30, 5, 1, 255));
}

TEST(TiledLines, OpacityRampFadesAlongTheLine) {
  CImageTile32 im;
  im.Resize(16, 16);
  ASSERT_TRUE(DrawLineAA(im, 10, 5, 0, 0, 0, 255, 0xFF000000u));  // given backwards
  EXPECT_EQ(im.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(im.GetPixel(0, 1), 0u);
  // Both points lie exactly on the line, so their alphas compare the ramp alone, not coverage
  // shared between two rows.
  EXPECT_GT(im.GetPixel(4, 2) >> 24, im.GetPixel(8, 4) >> 24);
  EXPECT_EQ(im.GetPixel(10, 5), 0u);  // opacity 0 at the far end
  EXPECT_FALSE(DrawLineAA(im, -5, -5, 255, -1, -3, 255, 0xFF000000u));
}

TEST(TiledLines, OpacitiesOutsideTheByteRangeAreHeldToIt) {
  CImageTile32 im;
  im.Resize(16, 16);
  // Equal opacities at both ends make the middle pixel show the held value: 300 acts as 255 and
  // leaves the pure ink, -20 acts as 0 and leaves the pixel clear.
  ASSERT_TRUE(DrawLineAA(im, 0, 0, 300, 4, 0, 300, 0xFF000000u));
  EXPECT_EQ(im.GetPixel(2, 0), 0xFF000000u);
  ASSERT_TRUE(DrawLineAA(im, 0, 8, -20, 4, 8, -20, 0xFF000000u));
  EXPECT_EQ(im.GetPixel(2, 8), 0u);
}

TEST(TiledLines, LongLinesKeepTheirSlope) {
  // The minor difference shifted into 16.16 exceeds 32 bits here.
  CImageTile8 gray;
  gray.Resize(40000, 40000);
  // 39998 x 65536 is 2621308928, above the 2147483647 that a signed 32-bit integer can hold.
  ASSERT_TRUE(DrawLineAAInt(gray, 0, 0, 39999, 39998, 255, 255));
  // The truncated slope ends the walk a fifth of a pixel short.
  EXPECT_GT(gray.GetPixel(39999, 39997) + gray.GetPixel(39999, 39998), 250);
  // Half way the line runs near y = 19999.5 and its coverage is split between two rows, so their
  // values are added.
  EXPECT_GT(gray.GetPixel(20000, 19999) + gray.GetPixel(20000, 20000), 200);
  EXPECT_EQ(gray.GetPixel(20000, 0), 0);
}

// A five-pointed star drawn in one stroke: the pentagon in its middle is
// circled twice.
TPolygon Star(double cx, double cy, double r) {
  TPolygon p;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees join every second corner, and five of them turn 720 degrees, which
    // winds twice around the middle. The first tip points up because y grows downwards.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

TYPED_TEST(TiledFill, WindingRuleFillsWhatEvenOddLeavesOpen) {
  for (bool aa : {false, true}) {
    TypeParam evenOdd, nonZero;
    evenOdd.Resize(64, 64);
    nonZero.Resize(64, 64);
    TPolyFillOptions o = Options(aa);
    ASSERT_TRUE(FillPolygon(evenOdd, Star(32, 32, 25), Ink<TypeParam>::value, 255, o));
    ASSERT_TRUE(FillPolygonNonZero(nonZero, Star(32, 32, 25), Ink<TypeParam>::value, 255, o));
    // The middle has winding number 2: even, so the even-odd rule leaves it open, but not zero, so
    // the winding rule fills it.
    EXPECT_FALSE(Ink<TypeParam>::Painted(evenOdd, 32, 32)) << aa;
    EXPECT_TRUE(Ink<TypeParam>::Painted(nonZero, 32, 32)) << aa;
    EXPECT_TRUE(Ink<TypeParam>::Painted(nonZero, 32, 12)) << aa;
    EXPECT_FALSE(Ink<TypeParam>::Painted(nonZero, 10, 52)) << aa;
  }
}

TYPED_TEST(TiledFill, WindingFillStopsAtTooManyCrossings) {
  TPolygon comb = {{0, 0}, {302, 0}, {302, 10}};
  for (int i = 149; i >= 0; --i) {
    comb.push_back({i * 2 + 2.0, 10});
    comb.push_back({i * 2 + 1.0, 30});
  }
  comb.push_back({0, 10});
  for (bool aa : {false, true}) {
    this->image.FreeAllTiles();
    TPolyFillOptions o = Options(aa);
    EXPECT_FALSE(FillPolygonNonZero(this->image, comb, Ink<TypeParam>::value, 255, o)) << aa;
    EXPECT_TRUE(Ink<TypeParam>::Painted(this->image, 100, 5)) << aa;
    EXPECT_FALSE(Ink<TypeParam>::Painted(this->image, 99, 20)) << aa;
    // The list form stops at the same limit. Only its result is checked, as the image already
    // holds the band from the call before.
    EXPECT_FALSE(FillPolygonsNonZero(this->image, {comb}, Ink<TypeParam>::value, 255, o)) << aa;
  }
}

TYPED_TEST(TiledFill, PathsFillTogetherByWinding) {
  const TPolygon outer = Square(2, 2, 30, 30);
  TPolygon inner = Square(10, 10, 20, 20);
  TPolyFillOptions o = Options(true);
  // The third path has only two points and is passed over: the others still fill, and dirty does
  // not grow to its ends at 0 and 39.
  ASSERT_TRUE(FillPolygonsNonZero(this->image, {outer, inner, {{0, 0}, {39, 39}}},
                                  Ink<TypeParam>::value, 255, o));
  EXPECT_TRUE(Ink<TypeParam>::Painted(this->image, 15, 15));  // same direction: solid
  EXPECT_EQ(o.dirty, NRECT(2, 2, 29, 28));
  this->image.FreeAllTiles();
  // Reversing the inner square makes its winding cancel the outer one, 1 - 1 = 0.
  std::reverse(inner.begin(), inner.end());
  ASSERT_TRUE(FillPolygonsNonZero(this->image, {outer, inner}, Ink<TypeParam>::value, 255, o));
  EXPECT_FALSE(Ink<TypeParam>::Painted(this->image, 15, 15));  // the other way: a hole
  EXPECT_TRUE(Ink<TypeParam>::Painted(this->image, 5, 15));
  EXPECT_FALSE(FillPolygonsNonZero(this->image, {{{0, 0}, {9, 9}}}, Ink<TypeParam>::value, 255, o));
  EXPECT_FALSE(FillPolygonsNonZero(this->image, {}, Ink<TypeParam>::value, 255, o));
}

// Two outlines meeting at x = 10.5: the second span starts at the whole
// pixel, so pixel 10 is covered once in full instead of by two halves.
TEST(TiledFill, WindingSpanStartingAtTheLastEndTakesTheWholePixel) {
  CImageTile8 image;
  image.Resize(32, 8);
  TPolyFillOptions o = Options(false);
  // The ends are weighted by coverage but superSample stays off, a mix that Options does not
  // produce.
  o.fractionalEnds = true;
  ASSERT_TRUE(
      FillPolygonsNonZero(image, {Square(2, 0, 10.5, 4), Square(10.5, 0, 20, 4)}, 255, 255, o));
  // Two halves of 127 and 128 laid over each other would leave about 191, a visible seam.
  EXPECT_EQ(image.GetPixel(10, 2), 255);
  EXPECT_EQ(image.GetPixel(2, 2), 255);
  EXPECT_EQ(image.GetPixel(20, 2), 0);
}

}  // namespace
}  // namespace gesk
