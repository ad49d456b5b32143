/*
 * Feeds hand-worked cases to the clipping of plain blits, rectangles, lines and scaled blits. The
 * table tests copy a row's input, let the function change the copy in place, compare the returned
 * bool with the row and then compare the clipped values. When a near edge of an unscaled blit is
 * cut, the origin on the other side moves by the same amount, so source and target pixels stay
 * paired. Ints at the ends of their range, NaN and infinity are among the inputs, because sums and
 * quotients of such values can leave the range of their type.
 */
#include "image/BlitClip.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace gesk {
namespace {

TEST(BlitClip, ClipBlitRectCases) {
  // Source and target are equal here, so a row's name and its offsets tell which image does the
  // cutting.
  const TSize source{100, 100}, target{100, 100};
  const struct {
    const char* what;
    // The order is source x, y, then width, height, then target x, y. In "both sides" the source
    // origin -10 cuts 10 from the width and moves the target from -5 to 5; the source then allows
    // 100 columns, but the target has only 100 - 5 = 95 left.
    TBltRect in;
    bool ok;
    TBltRect out;
  } cases[] = {
      {"inside", {1, 2, 10, 10, 3, 4}, true, {1, 2, 10, 10, 3, 4}},
      {"source left", {-3, 0, 10, 10, 0, 0}, true, {0, 0, 7, 10, 3, 0}},
      {"target right", {0, 0, 10, 10, 95, 0}, true, {0, 0, 5, 10, 95, 0}},
      {"target left", {0, 0, 10, 10, -4, -6}, true, {4, 6, 6, 4, 0, 0}},
      {"source bottom right", {95, 98, 10, 10, 0, 0}, true, {95, 98, 5, 2, 0, 0}},
      {"both sides", {-10, -10, 300, 300, -5, -5}, true, {0, 0, 95, 95, 5, 5}},
      {"past target", {0, 0, 10, 10, 100, 0}, false, {}},
      {"before target", {0, 0, 10, 10, -10, 0}, false, {}},
      {"past source", {100, 0, 10, 10, 0, 0}, false, {}},
      {"before source", {-11, 0, 10, 10, 0, 0}, false, {}},
      {"touching source", {-10, 0, 10, 10, 0, 0}, false, {}},
      {"empty", {0, 0, 0, 5, 0, 0}, false, {}},
      {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0}, false, {}},
      {"huge size", {0, 0, INT_MAX, INT_MAX, 50, 50}, true, {0, 0, 50, 50, 50, 50}},
  };
  for (const auto& c : cases) {
    TBltRect r = c.in;
    EXPECT_EQ(ClipBlitRect(source, target, r), c.ok) << c.what;
    // The rows that are refused carry an empty out, so the rectangle left behind by a refusal is
    // not compared.
    if (c.ok) {
      EXPECT_EQ(r, c.out) << c.what;
    }
  }
}

// Source and target differ on both axes, so a mix-up of the two sizes shows: the width 50 is cut
// to 20 by the source, the height 50 to 10 by the target.
TEST(BlitClip, ClipBlitRectUsesEachSize) {
  TBltRect r{0, 0, 50, 50, 0, 0};
  ASSERT_TRUE(ClipBlitRect({20, 40}, {30, 10}, r));
  EXPECT_EQ(r, (TBltRect{0, 0, 20, 10, 0, 0}));
}

TEST(BlitClip, ClipRectToSize) {
  const struct {
    // The fields are x, y, width, height. In {1, 1, INT_MAX, INT_MAX} the far edge 1 + INT_MAX
    // does not fit an int, yet the expected size is 100 - 1 = 99.
    NRECT in;
    bool ok;
    NRECT out;
  } cases[] = {
      {{-5, -5, 10, 10}, true, {0, 0, 5, 5}},
      {{100, 0, 5, 5}, false, {100, 0, 5, 5}},
      {{95, 90, 10, 20}, true, {95, 90, 5, 10}},
      {{-5, 0, 5, 5}, false, {-5, 0, 5, 5}},
      {{10, 10, 0, 5}, false, {10, 10, 0, 5}},
      {{-50, -50, 300, 300}, true, {0, 0, 100, 100}},
      {{INT_MAX, 0, INT_MAX, 1}, false, {INT_MAX, 0, INT_MAX, 1}},
      {{1, 1, INT_MAX, INT_MAX}, true, {1, 1, 99, 99}},
  };
  for (const auto& c : cases) {
    NRECT r = c.in;
    EXPECT_EQ(ClipRectToSize({100, 100}, r), c.ok) << c.in.x << "," << c.in.y;
    // Compared after a refusal too: a rectangle that misses must come back exactly as it went in.
    EXPECT_EQ(r, c.out) << c.in.x << "," << c.in.y;
  }
  // The 10 x 10 image ends at pixel 9, so a rectangle at (9, 9) still shares one pixel with it,
  // while one starting at column 10 shares none.
  EXPECT_TRUE(RectHitsImage({10, 10}, 9, 9, 5, 5));
  EXPECT_FALSE(RectHitsImage({10, 10}, 10, 0, 5, 5));
}

// Lines are clipped along their major axis, the one with the larger extent, and the ends are
// exchanged if needed so that this axis runs upwards. The minor coordinate follows the slope. For
// (2, 10)-(6, -10) the ends are exchanged, x changes by -0.2 per row, and the cuts at y = 0 and y
// = 8 give x = 6 - 2 = 4 and 4 - 1.6 = 2.4.
TEST(BlitClip, ClipLineToRect) {
  const NRECT rect(0, 0, 8, 8);
  const struct {
    double x0, y0, x1, y1;
    // Both refused rows lie outside on the minor axis: that axis is not cut, but a line with both
    // ends beyond the same edge is still dropped. The last row keeps x0 = -5, left of the
    // rectangle, so a caller must still check the minor coordinate.
    bool ok;
    double ex0, ey0, ex1, ey1;
    bool swapped, xMajor;
  } cases[] = {
      {-10, 5, 10, 5, true, 0, 5, 8, 5, false, true},
      {10, 5, -10, 5, true, 0, 5, 8, 5, true, true},
      {-4, -2, 12, 6, true, 0, 0, 8, 4, false, true},
      {2, 10, 6, -10, true, 4, 0, 2.4, 8, true, false},  // y-major, swapped, minor follows
      {-1, -5, -2, 20, false, 0, 0, 0, 0, false, true},  // both left
      {1, 9, 5, 12, false, 0, 0, 0, 0, false, true},     // both below
      {3, 3, 3, 3, true, 3, 3, 3, 3, false, false},      // a point is y-major
      {-5, 2, 20, 30, true, -5, 2, 20 - 25.0 / 28 * 22, 8, false, false},  // minor not clipped
  };
  for (const auto& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    // swapped starts as true so that the rows expecting false show that the function writes it;
    // xMajor starts as false for the opposite reason.
    bool swapped = true, xMajor = false;
    ASSERT_EQ(ClipLineToRect(x0, y0, x1, y1, rect, swapped, xMajor), c.ok) << c.x0 << "," << c.y0;
    if (!c.ok) continue;
    EXPECT_EQ(swapped, c.swapped) << c.x0 << "," << c.y0;
    EXPECT_EQ(xMajor, c.xMajor) << c.x0 << "," << c.y0;
    EXPECT_DOUBLE_EQ(x0, c.ex0);
    EXPECT_DOUBLE_EQ(y0, c.ey0);
    EXPECT_DOUBLE_EQ(x1, c.ex1);
    EXPECT_DOUBLE_EQ(y1, c.ey1);
  }
}

TEST(BlitClip, ClipScaledBlitRectCases) {
  // Worked through the clip's steps by hand: left and top edges first, then
  // the source's edges, the target's far edges, whole source pixels, the
  // emptiness test and the fraction of the source origin.
  const struct {
    const char* what;
    // In the first row the scale is 20 / 10 = 2 and the target 15 wide: 5 target pixels too many
    // are 2.5 source pixels, 10 - 2.5 = 7.5 rounds up to 8. The target size stays 20, since a
    // far-edge cut shortens the source size alone.
    TSize target, source;
    TScaledBltRect in;  // dx, dy, dw, dh, sx, sy, sw, sh
    bool ok;
    TScaledBltRect out;  // the same, then rx, ry
  } cases[] = {
      {"enlarged past the far edges",
       {15, 15},
       {10, 10},
       {0, 0, 20, 20, 0, 0, 10, 10},
       true,
       {0, 0, 20, 20, 0, 0, 8, 8, 2, 2}},
      {"target left of the image",
       {100, 100},
       {10, 10},
       {-3, 0, 20, 20, 0, 0, 10, 10},
       true,
       {0, 0, 20, 20, 1.5, 0, 9, 10, 2, 2}},
      {"source left of the image",
       {100, 100},
       {10, 10},
       {0, 0, 20, 20, -2, 0, 10, 10},
       true,
       {4, 0, 16, 20, 0, 0, 8, 10, 2, 2}},
      {"fractions on both axes",
       {100, 100},
       {10, 10},
       {-5, -7, 20, 30, 0, 0, 10, 10},
       true,
       {0, 0, 20, 30, 2.5, 7.0 / 3, 8, 8, 2, 3}},
      {"reduced, left edge cut",
       {20, 20},
       {100, 100},
       {-3, 0, 10, 10, 0, 0, 40, 40},
       true,
       {0, 0, 10, 10, 12, 0, 28, 40, 0.25, 0.25}},
      {"source past its right edge",
       {100, 100},
       {10, 10},
       {5, 5, 30, 30, 4, 0, 10, 10},
       true,
       {5, 5, 30, 30, 4, 0, 6, 10, 3, 3}},
      // A negative width with the target left of the image: the left edge
      // moves the source origin to -100, the source edge brings it back and
      // leaves a width of 9.
      {"negative width, left edge",
       {100, 100},
       {100, 100},
       {-10, 0, -1, 10, 0, 0, 10, 10},
       true,
       {0, 0, 9, 10, 0, 0, 10, 10, -0.1, 1}},
      {"negative height, top edge",
       {100, 100},
       {50, 50},
       {0, -4, 10, -2, 0, 1, 10, 4},
       true,
       {0, 0, 10, 1.5, 0, 0, 10, 5, 1, -0.5}},
      {"negative width inside", {100, 100}, {100, 100}, {20, 0, -10, 10, 0, 0, 10, 10}, false, {}},
      {"zero width", {100, 100}, {10, 10}, {0, 0, 0, 10, 0, 0, 5, 5}, false, {}},
      {"zero height", {100, 100}, {10, 10}, {0, 0, 10, 0, 0, 0, 5, 5}, false, {}},
      {"zero source width", {100, 100}, {10, 10}, {0, 0, 10, 10, 0, 0, 0, 5}, false, {}},
      {"negative source height", {100, 100}, {10, 10}, {0, 0, 10, 10, 0, 0, 5, -5}, false, {}},
      {"empty target image", {0, 100}, {10, 10}, {0, 0, 10, 10, 0, 0, 5, 5}, false, {}},
      {"past the target", {100, 100}, {10, 10}, {200, 0, 10, 10, 0, 0, 5, 5}, false, {}},
      {"past the source", {100, 100}, {10, 10}, {0, 0, 10, 10, 10, 0, 5, 5}, false, {}},
  };
  for (const auto& c : cases) {
    TScaledBltRect r = c.in;
    ASSERT_EQ(ClipScaledBlitRect(c.target, c.source, r), c.ok) << c.what;
    if (!c.ok) continue;
    const double got[] = {r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, r.rx, r.ry};
    const double want[] = {c.out.dx, c.out.dy, c.out.dw, c.out.dh, c.out.sx,
                           c.out.sy, c.out.sw, c.out.sh, c.out.rx, c.out.ry};
    // Compared within a few units in the last place, because values such as 7.0 / 3 and -0.1 have
    // no exact double. The field number counts from dx = 0 to ry = 9.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << c.what << ", field " << i;
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The third rectangle holds finite numbers only, but its scale 1e300 / 1e-300 is beyond the
  // largest double and becomes infinite, so testing the inputs alone would not refuse it.
  for (TScaledBltRect bad :
       {TScaledBltRect{0, 0, 10, 10, nan, 0, 5, 5}, TScaledBltRect{0, 0, inf, 10, 0, 0, 5, 5},
        TScaledBltRect{0, 0, 1e300, 10, 0, 0, 1e-300, 5}})
    EXPECT_FALSE(ClipScaledBlitRect({100, 100}, {10, 10}, bad)) << bad.dw;
}

// A negative width or height means that the rectangle extends to the left or upwards: x = 10, w =
// -4 covers the columns 6 to 9 and becomes x = 6, w = 4. Turning around comes before clipping.
TEST(BlitClip, NormalizeClipRect) {
  int x = 10, y = 2, w = -4, h = 3;
  EXPECT_TRUE(NormalizeClipRect(100, 100, x, y, w, h));
  EXPECT_EQ(x, 6);
  EXPECT_EQ(w, 4);
  x = 5, y = 5, w = -10, h = -10;  // turned around to (-5, -5, 10, 10), then clipped
  EXPECT_TRUE(NormalizeClipRect(100, 100, x, y, w, h));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 5);
  x = 120, y = 0, w = -10, h = 5;  // misses: the normalised values stay
  EXPECT_FALSE(NormalizeClipRect(100, 100, x, y, w, h));
  EXPECT_EQ(x, 110);
  EXPECT_EQ(w, 10);
  x = 0, y = 0, w = INT_MIN, h = 1;  // the smallest int turns around safely
  EXPECT_FALSE(NormalizeClipRect(100, 100, x, y, w, h));
  EXPECT_EQ(x, INT_MIN);
  // -INT_MIN would be 2147483648, one more than an int holds, so the width ends at INT_MAX.
  EXPECT_EQ(w, INT_MAX);
}

}  // namespace
}  // namespace gesk
