/*
 * Draws stamped lines into small tile images and compares the result with known pixels and bounds.
 * One history and one first flag travel with a stroke: the flag starts true, a drawn line clears
 * it, and the next line takes both over so that the shared corner pixel is not stamped again.
 * Expected rects are given as x, y, width and height. Lines that draw nothing must leave the flag
 * and the tiles alone.
 */
#include "brush/StampLine.h"

#include <gtest/gtest.h>

#include <limits>

#include "image/BlendPixel.h"

namespace gesk {
namespace {

TEST(TStampHistory, StartsFarAwayWithNoSlotMarked) {
  TStampHistory h;
  h.columnSlots[3] = 1;
  h.rowSlots[19] = 1;
  h.rowSlots[0] = 1;
  EXPECT_EQ(h.CountColumnSlots(), 1);
  EXPECT_EQ(h.CountRowSlots(), 2);
  h.ClearRowSlots();
  EXPECT_EQ(h.CountRowSlots(), 0);
  h.Init();
  EXPECT_EQ(h.CountColumnSlots(), 0);
  EXPECT_EQ(h.column, -99999);
  EXPECT_EQ(h.row, -99999);
  EXPECT_EQ(h.lastX, -99999);
  EXPECT_EQ(h.lastY, -99999);
  EXPECT_EQ(h.threshold, 1);
}

// A stroke stamped segment by segment stamps every pixel once, also where
// two segments meet, so a translucent dot line has no darker joints.
TEST(StampLine8, SegmentsStampEachPixelOnce) {
  CImageTile8 t;
  t.Resize(40, 40);
  TStampHistory h;
  bool first = true;
  ASSERT_TRUE(StampLine8(t, 2.5, 5.5, 9.5, 5.5, 1, 255, 100, h, first, nullptr, 0, 0));
  EXPECT_FALSE(first);
  ASSERT_TRUE(StampLine8(t, 9.5, 5.5, 9.5, 12.5, 1, 255, 100, h, first, nullptr, 0, 0));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool on = (y == 5 && x >= 2 && x <= 9) || (x == 9 && y >= 5 && y <= 12);
      ASSERT_EQ(t.GetPixel(x, y), on ? BlendValue8(0, 255, 100) : 0) << x << "," << y;
    }
  }
}

TEST(StampLine1, SquaresWhereTheSelectionLetsThemThrough) {
  CImageTile1 t;
  t.Resize(40, 40);
  CImageTile8 selection;
  selection.Resize(40, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) selection.SetPixel(x, y, x < 20 ? 255 : 127);
  }
  TStampHistory h;
  bool first = true;
  ASSERT_TRUE(StampLine1(t, 10, 10, 30, 10, 2, 1, 255, h, first, &selection, 0, 0));
  // Selection value 255 lets the bit be set and 127 does not, so of the run from x 10 to 30 just
  // columns 10 to 19 remain. The height 2 is the square's side.
  EXPECT_EQ(t.GetContentBounds(), NRECT(10, 10, 10, 2));
}

TEST(StampLine, LinesMissingTheImageOrNotFiniteDrawNothing) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double x0, y0, x1, y1;
  } cases[] = {{-10, 5, -2, 8}, {5, 50, 9, 60}, {kNaN, 5, 9, 9}, {5, 5, kInf, 9}, {5, -kInf, 5, 9}};
  for (const auto& c : cases) {
    CImageTile8 t8;
    CImageTile1 t1;
    t8.Resize(40, 40);
    t1.Resize(40, 40);
    TStampHistory h;
    bool first = true;
    EXPECT_FALSE(StampLine8(t8, c.x0, c.y0, c.x1, c.y1, 3, 255, 255, h, first, nullptr, 0, 0));
    EXPECT_FALSE(StampLine1(t1, c.x0, c.y0, c.x1, c.y1, 3, 1, 255, h, first, nullptr, 0, 0));
    EXPECT_TRUE(first);
    EXPECT_EQ(t8.CountTiles() + t1.CountTiles(), 0);
  }
  // A line running far beyond the image walks only the part inside it.
  CImageTile8 t;
  t.Resize(40, 40);
  TStampHistory h;
  bool first = true;
  ASSERT_TRUE(StampLine8(t, -1e300, 20, 1e300, 20, 1 << 30, 255, 255, h, first, nullptr, 0, 0));
  // The square hangs right and down from its point, so a huge side fills rows 20 to 39 and nothing
  // above row 20.
  EXPECT_EQ(t.GetContentBounds(), NRECT(0, 20, 40, 20));
}

}  // namespace
}  // namespace gesk
