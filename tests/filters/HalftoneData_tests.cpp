#include "filters/HalftoneData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "image/AllocationLimit.h"
#include "image/Image1.h"

namespace gesk {
namespace {

constexpr int kOrder[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                            12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                            3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                            15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

int InkCount(const CImage1& cell) {
  int n = 0;
  for (int y = 0; y < cell.Height(); ++y)
    for (int x = 0; x < cell.Width(); ++x) n += cell.GetBit(x, y);
  return n;
}

int InkInCell(const CHalftoneData& h, int c, int r, int grey) {
  int n = 0;
  for (int y = 0; y < h.GetCellHeight(); ++y)
    for (int x = 0; x < h.GetCellWidth(); ++x)
      n += h.IsPixelOn(c * h.GetCellWidth() + x, r * h.GetCellHeight() + y, grey);
  return n;
}

TEST(CHalftoneData, SevenPixelDotCellsDitherNeighbouringPatterns) {
  CHalftoneData h;
  h.Setup(CHalftoneData::kCircle, 60, 600);
  ASSERT_EQ(h.GetCellWidth(), 7);
  ASSERT_EQ(h.GetCellHeight(), 7);
  for (int g : {63, 64, 65}) EXPECT_EQ(InkCount(*h.GetScreenCell(g)), 24) << g;
  EXPECT_EQ(InkCount(*h.GetScreenCell(66)), 25);
  EXPECT_EQ(h.GetRunStart(64), 63);
  EXPECT_EQ(h.GetRunEnd(64), 66);
  EXPECT_EQ(h.GetRunFraction(64), 21);

  // Grey 64: even cells carry 24 pixels where the rotated order value exceeds
  // the run fraction and grey 66's 25 elsewhere; odd cells stay empty.
  int with24 = 0, with25 = 0;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int ink = InkInCell(h, c, r, 64);
      if ((c + r) % 2) {
        EXPECT_EQ(ink, 0) << c << "," << r;
        continue;
      }
      const int s = (c + r) / 2, c2 = c + s, r2 = r - c2;
      const int k = kOrder[(r2 & 7) * 8 + (c2 & 7)];
      EXPECT_EQ(ink, k > 21 ? 24 : 25) << c << "," << r;
      (k > 21 ? with24 : with25)++;
    }
  }
  EXPECT_GT(with24, 0);
  EXPECT_GT(with25, 0);
}

TEST(CHalftoneData, LineCellsGrowABandFromTheTopOrTheLeft) {
  CHalftoneData x, y;
  x.Setup(CHalftoneData::kXLine, 60, 600);
  y.Setup(CHalftoneData::kYLine, 60, 600);
  ASSERT_EQ(x.GetCellWidth(), 10);
  ASSERT_EQ(y.GetCellHeight(), 10);
  const CImage1& cx = *x.GetScreenCell(128);
  const CImage1& cy = *y.GetScreenCell(128);
  EXPECT_EQ(InkCount(cx), 51);
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      const int expected = (j < 5 || (j == 5 && i == 0)) ? 1 : 0;
      EXPECT_EQ(cx.GetBit(i, j), expected) << i << "," << j;
      EXPECT_EQ(cy.GetBit(j, i), expected) << j << "," << i;
    }
  EXPECT_EQ(InkCount(*x.GetScreenCell(0)), 0);
  EXPECT_EQ(InkCount(*x.GetScreenCell(255)), 100);

  // Every grey of a 13-pixel line screen: pixel a of the reading order is
  // inked when i x 100 / 256 >= a x 100 / 169.
  CHalftoneData odd;
  odd.Setup(CHalftoneData::kYLine, 600.0 / 13, 600);
  ASSERT_EQ(odd.GetCellWidth(), 13);
  for (int i = 1; i < 255; ++i) {
    int expected = 0;
    for (int a = 0; a < 169; ++a) expected += (i * 100 / 256 >= a * 100 / 169);
    const CImage1& cell = *odd.GetScreenCell(i);
    ASSERT_EQ(InkCount(cell), expected) << i;
    for (int a = 0; a < 169; ++a) ASSERT_EQ(cell.GetBit(a / 13, a % 13), a < expected ? 1 : 0);
  }
}

TEST(CHalftoneData, GreyZeroAndFullNeverReadACell) {
  // The 7 x 7 dot screen's cell 255 is not full, yet grey 255 inks everywhere.
  CHalftoneData h;
  h.Setup(CHalftoneData::kCircle, 60, 600);
  EXPECT_LT(InkCount(*h.GetScreenCell(255)), 49);
  for (int y = -20; y < 20; ++y)
    for (int x = -20; x < 20; ++x) {
      ASSERT_EQ(h.IsPixelOn(x, y, 0), 0);
      ASSERT_EQ(h.IsPixelOn(x, y, 255), 1);
    }
}

TEST(CHalftoneData, GreyCoversItsShareOfTheArea) {
  const struct {
    int type;
    double lines;
    int dpi;
  } screens[] = {{CHalftoneData::kCircle, 60, 600},
                 {CHalftoneData::kCircle, 20, 600},
                 {CHalftoneData::kXLine, 60, 600},
                 {CHalftoneData::kYLine, 45, 350}};
  for (const auto& s : screens) {
    CHalftoneData h;
    h.Setup(s.type, s.lines, s.dpi);
    const int side = 16 * h.GetCellWidth();
    for (int g = 8; g < 256; g += 31) {
      int ink = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) ink += h.IsPixelOn(x, y, g);
      EXPECT_NEAR(ink / double(side * side), g / 256.0, 0.03)
          << "type " << s.type << " lines " << s.lines << " grey " << g;
    }
  }
}

TEST(CHalftoneData, LargeDotCellsInvertTheirMirrorGrey) {
  CHalftoneData h;
  h.Setup(CHalftoneData::kCircle, 20, 600);  // pitch 30, cells of 21
  ASSERT_EQ(h.GetCellWidth(), 21);
  for (int g : {128, 150, 200, 255}) {
    const CImage1& cell = *h.GetScreenCell(g);
    const CImage1& mirror = *h.GetBaseCell(255 - g);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) ASSERT_EQ(cell.GetBit(x, y), mirror.GetBit(x, y) ^ 1) << g;
  }
  EXPECT_EQ(InkCount(*h.GetScreenCell(0)), 0);
  EXPECT_EQ(InkCount(*h.GetScreenCell(255)), 21 * 21);
}

TEST(CHalftoneData, CellSizeStaysFiniteAndAtLeastTwo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int type;
    double lines;
    int dpi;
    int side;
  } cases[] = {
      {CHalftoneData::kXLine, 1000, 600, 2},   // pitch below 2
      {CHalftoneData::kCircle, 400, 600, 2},   //
      {CHalftoneData::kXLine, 0, 600, 120},    // lines held at 5
      {CHalftoneData::kXLine, -3, 600, 120},   //
      {CHalftoneData::kXLine, nan, 600, 120},  //
      {CHalftoneData::kCircle, 2, 600, 85},    // round(120 / sqrt 2)
      {CHalftoneData::kXLine, 60, 0, 10},      // dpi 0 counts as 600
      {CHalftoneData::kYLine, 60, -600, 10},   //
      {CHalftoneData::kXLine, 5, 1000000, CHalftoneData::kMaxCellSide},
  };
  for (const auto& c : cases) {
    CHalftoneData h;
    h.Setup(c.type, c.lines, c.dpi);
    EXPECT_EQ(h.GetCellWidth(), c.side) << c.type << " " << c.lines << " " << c.dpi;
    EXPECT_EQ(h.GetCellHeight(), c.side);
    EXPECT_EQ(h.IsPixelOn(-1, -1, 128), h.IsPixelOn(8 * c.side - 1, 8 * c.side - 1, 128));
  }
}

TEST(CHalftoneData, NegativePositionsContinueTheScreen) {
  CHalftoneData lines;
  lines.Setup(CHalftoneData::kXLine, 60, 600);
  const int period = 8 * lines.GetCellWidth();  // cells times the order table
  for (int g : {30, 100, 128, 201})
    for (int y = 0; y < period; y += 3)
      for (int x = 0; x < period; x += 2)
        ASSERT_EQ(lines.IsPixelOn(x - period, y - 3 * period, g), lines.IsPixelOn(x, y, g));

  CHalftoneData dots;
  dots.Setup(CHalftoneData::kCircle, 60, 600);
  const int w = dots.GetCellWidth();
  // Cell (-1, 0) is odd: empty below 128; cell (-1, -1) is even and shows the
  // grey's own pattern where the grey has a cell of its own (no run dither).
  const int g = 100;
  ASSERT_LE(dots.GetRunFraction(g), 0);
  const CImage1& cell = *dots.GetScreenCell(g);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(dots.IsPixelOn(x - w, y, g), 0);
      EXPECT_EQ(dots.IsPixelOn(x - w, y - w, g), cell.GetBit(x, y));
    }
}

TEST(CHalftoneData, FreedOrEmptyScreenNeverInksBelowFull) {
  CHalftoneData h;
  EXPECT_EQ(h.IsPixelOn(3, 4, 128), 0);  // never set up
  h.Setup(CHalftoneData::kCircle, 60, 600);
  h.FreeCells();
  EXPECT_EQ(h.GetType(), CHalftoneData::kNone);
  EXPECT_EQ(h.GetScreenCell(0), nullptr);
  EXPECT_EQ(h.IsPixelOn(3, 4, 128), 0);
  h.Setup(CHalftoneData::kNone, 60, 600);
  EXPECT_EQ(h.GetCellWidth(), 1);
  ASSERT_NE(h.GetScreenCell(200), nullptr);
  EXPECT_EQ(h.IsPixelOn(3, 4, 200), 0);
}

// Everything a screen shows: its type, cells, run tables and the ink over a
// patch that crosses the origin, for greys through the whole range.
std::string ScreenOf(const CHalftoneData& h) {
  std::string s = std::to_string(h.GetType()) + " " + std::to_string(h.GetCellWidth()) + "x" +
                  std::to_string(h.GetCellHeight()) + "\n";
  for (int g = 0; g < 256; ++g) {
    s += std::to_string(h.GetRunStart(g)) + "," + std::to_string(h.GetRunEnd(g)) + "," +
         std::to_string(h.GetRunFraction(g)) + ":";
    for (const CImage1* cell : {h.GetBaseCell(g), h.GetScreenCell(g)}) {
      if (!cell) continue;
      s += std::to_string(cell->Width()) + "x" + std::to_string(cell->Height());
      for (int y = 0; y < cell->Height(); ++y)
        for (int x = 0; x < cell->Width(); ++x) s += char('0' + cell->GetBit(x, y));
    }
    s += "\n";
  }
  for (int g = 1; g < 255; g += 17)
    for (int y = -16; y < 16; ++y)
      for (int x = -16; x < 16; ++x) s += char('0' + h.IsPixelOn(x, y, g));
  return s;
}

// A screen that cannot have memory for all its cells is refused whole
// (std::bad_alloc): the screen in use stays exactly as it was, and with room
// enough the new one comes out as it does without any limit. Small and large
// dot cells, lines, and the empty screen.
TEST(CHalftoneData, SetupWithoutMemoryKeepsTheScreenItHad) {
  const struct {
    int type;
    double lines;
  } screens[] = {{CHalftoneData::kCircle, 60},
                 {CHalftoneData::kCircle, 20},
                 {CHalftoneData::kXLine, 60},
                 {CHalftoneData::kNone, 60}};
  for (const auto& next : screens) {
    SCOPED_TRACE("type " + std::to_string(next.type) + " lines " + std::to_string(next.lines));
    CHalftoneData expected;
    expected.Setup(next.type, next.lines, 600);
    CHalftoneData h;
    h.Setup(CHalftoneData::kYLine, 600.0 / 13, 600);
    const std::string before = ScreenOf(h);
    int64_t lastRefused = -1;
    // Sparse limits while the 512 cells are made, then every one of those
    // that build them, then ever wider steps.
    for (int64_t allowed = 0; allowed < 100000;
         allowed += allowed < 480 ? 37 : allowed < 600 ? 1 : allowed / 4) {
      try {
        CImageAllocationLimit limit(allowed);
        h.Setup(next.type, next.lines, 600);
        break;
      } catch (const std::bad_alloc&) {
        lastRefused = allowed;
        ASSERT_EQ(ScreenOf(h), before) << allowed;
      }
    }
    EXPECT_GE(lastRefused, 511);
    EXPECT_EQ(ScreenOf(h), ScreenOf(expected));
  }
}

}  // namespace
}  // namespace gesk
