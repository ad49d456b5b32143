/*
 * Checks rectangle arithmetic: cutting one rectangle out of another, fitting content into a box
 * with its proportions kept, and finding the extent of a turned rectangle. Rectangles are given as
 * x, y, width, height.
 */
#include "image/RectHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gesk {
namespace {

using Rects = std::vector<NRECT>;

TEST(RectHelpers, SubtractRectCases) {
  const NRECT a(0, 0, 10, 10);
  // A cut leaves pieces that do not overlap. For the bottom edge, the full-width part above comes
  // first, then the strips left and right of the hole: 60 + 8 + 20 = 88, which is 100 less the 12
  // removed.
  const struct {
    const char* what;
    NRECT b;
    bool ok;
    int code;
    Rects pieces;
  } cases[] = {
      {"empty b", {}, true, 0, {a}},
      {"equal", a, false, 1, {}},
      {"apart", {20, 0, 5, 5}, true, 2, {a}},
      {"inside", {2, 2, 3, 3}, true, 3, {a}},
      {"bottom edge", {2, 6, 3, 10}, true, 4, {{0, 0, 10, 6}, {0, 6, 2, 4}, {5, 6, 5, 4}}},
      {"top edge", {2, -5, 3, 10}, true, 4, {{0, 5, 10, 5}, {0, 0, 2, 5}, {5, 0, 5, 5}}},
      {"right edge", {6, 2, 10, 3}, true, 4, {{0, 0, 6, 10}, {6, 0, 4, 2}, {6, 5, 4, 5}}},
      {"left edge", {-5, 2, 10, 3}, true, 4, {{5, 0, 5, 10}, {0, 0, 5, 2}, {0, 5, 5, 5}}},
      {"lower right corner", {6, 6, 10, 10}, true, 5, {{0, 0, 10, 6}, {0, 6, 6, 4}}},
      {"upper left corner", {-5, -5, 10, 10}, true, 5, {{0, 5, 10, 5}, {5, 0, 5, 5}}},
      {"band across", {-5, 4, 20, 2}, true, 6, {{0, 0, 10, 4}}},
      {"covers a", {-1, -1, 12, 12}, true, 7, {a}},
  };
  for (const auto& c : cases) {
    Rects list;
    // 99 is not a code in the table, so a call that failed to set it would show.
    int code = 99;
    EXPECT_EQ(SubtractRect(a, c.b, list, code), c.ok) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(list, c.pieces) << c.what;
  }
}

TEST(RectHelpers, FitAspectRect) {
  // The side that limits is filled and the other is rounded down: 3:1 in 100 x 50 gives 100 / 3 =
  // 33 high, while 4:3 is held by the height and gives 50 * 4 / 3 = 66 wide.
  const struct {
    int bw, bh, cw, ch;
    NRECT out;
  } cases[] = {
      {100, 50, 3, 1, {0, 0, 100, 33}}, {100, 50, 4, 3, {0, 0, 66, 50}},
      {50, 100, 1, 3, {0, 0, 33, 100}}, {50, 100, 3, 1, {0, 0, 50, 16}},
      {100, 100, 0, 5, {0, 0, 0, 100}}, {100, 100, 5, 0, {0, 0, 100, 100}},
      {100, 50, 0, 0, {0, 0, 50, 50}},
  };
  for (const auto& c : cases) {
    // Filled with nines so that a field left unwritten is noticed.
    NRECT r(9, 9, 9, 9);
    FitAspectRect(c.bw, c.bh, c.cw, c.ch, r);
    EXPECT_EQ(r, c.out) << c.bw << "x" << c.bh << " " << c.cw << "x" << c.ch;
  }
}

TEST(RectHelpers, FitAspectRectOfZeroWidthContentInWideBox) {
  // Fitting the width of a content without width would need an infinite
  // height; it is held to the int range instead of overflowing.
  NRECT r;
  FitAspectRect(50, 100, 0, 5, r);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 100);
  FitAspectRect(100, 50, 0, 5, r);
  EXPECT_EQ(r, NRECT(0, 0, 0, 50));
}

TEST(RectHelpers, RotatedRectExtent) {
  double w, h;
  // A quarter turn swaps the sides. The comparison needs a tolerance because the cosine of the
  // rounded angle is not exactly zero.
  RotatedRectExtent({0, 0, 40, 20}, std::numbers::pi / 2, w, h);
  EXPECT_NEAR(w, 20.0, 1e-9);
  EXPECT_NEAR(h, 40.0, 1e-9);
  // At 45 degrees each extent is 10 * (cos + sin), about 14.14; the position at (7, 7) has no
  // influence.
  RotatedRectExtent({7, 7, 10, 10}, std::numbers::pi / 4, w, h);
  EXPECT_NEAR(w, 10.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(h, 10.0 * std::sqrt(2.0), 1e-9);
}

}  // namespace
}  // namespace gesk
