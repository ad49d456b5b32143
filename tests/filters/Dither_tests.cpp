#include "filters/Dither.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "image/AllocationLimit.h"

namespace gesk {
namespace {

// Which of the 16 positions of a 4 x 4 block ink at a grey, as a bit mask in
// reading order.
int InkedPositions(const CDither& d, int grey, int ox = 0, int oy = 0) {
  int bits = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (d.IsPixelOn(ox + x, oy + y, grey)) bits |= 1 << (y * 4 + x);
  return bits;
}

TEST(CDither, StartsWithSixtyLineDotScreen) {
  CDither d;
  EXPECT_EQ(d.GetMode(), 0);
  EXPECT_EQ(d.GetLines(), 60);
  EXPECT_EQ(d.GetDpi(), 600);
  EXPECT_EQ(d.GetHalftone().GetType(), CHalftoneData::kCircle);
  EXPECT_EQ(d.GetHalftone().GetCellWidth(), 7);
}

TEST(CDither, ScreenTakesEffectAtNextScreenMode) {
  CDither d;
  d.SetScreen(85, 1200);
  EXPECT_EQ(d.GetHalftone().GetCellWidth(), 7);
  d.SetMode(0);
  EXPECT_EQ(d.GetHalftone().GetCellWidth(), 10);  // round(1200 / 85 / sqrt 2)
  // Nonsense settings fall back to 5 lines and 600 dpi instead of an endless pitch.
  d.SetScreen(0, 0);
  d.SetMode(0);
  EXPECT_EQ(d.GetHalftone().GetCellWidth(), 85);
  EXPECT_EQ(d.IsPixelOn(0, 0, 255), 1);
}

TEST(CDither, ThresholdAndMatrixModes) {
  const struct {
    int mode, grey, inked;
  } cases[] = {
      {1, 127, 0x0000},
      {1, 128, 0xFFFF},
      {2, 0, 0x0000},
      {2, 1, 0x0001},
      {2, 241, 0xFFFF},
      {2, 240, 0xEFFF},
      {3, 100, 0x007F},  // values 0..6: the first seven in
                         // reading order
      {4, 100, 0x1333},  // values 0..6: the first seven in column order
  };
  for (const auto& c : cases) {
    CDither d;
    d.SetMode(c.mode);
    EXPECT_EQ(InkedPositions(d, c.grey), c.inked) << c.mode << " " << c.grey;
  }
}

TEST(CDither, MatrixRepeatsAndWrapsNegativePositions) {
  for (int mode : {2, 3, 4}) {
    CDither d;
    d.SetMode(mode);
    for (int grey : {1, 60, 130, 250}) {
      const int home = InkedPositions(d, grey);
      EXPECT_EQ(InkedPositions(d, grey, 8, 12), home);
      EXPECT_EQ(InkedPositions(d, grey, -4, -8), home);
      EXPECT_EQ(d.IsPixelOn(-1, -1, grey), d.IsPixelOn(3, 3, grey));
    }
  }
}

TEST(CDither, CustomMatrixIgnoresPositionsOutside) {
  CDither d;
  d.SetMode(2);
  d.SetMatrixSize(2);
  d.SetMatrixValue(1, 1, 40);  // 40 x 4 = 160
  d.SetMatrixValue(2, 0, 9);
  d.SetMatrixValue(-1, 0, 9);
  EXPECT_EQ(d.IsPixelOn(0, 0, 1), 1);
  EXPECT_EQ(d.IsPixelOn(1, 1, 160), 0);
  EXPECT_EQ(d.IsPixelOn(1, 1, 161), 1);
  d.SetMatrixSize(0);
  EXPECT_EQ(d.GetMatrixSize(), 1);
  EXPECT_EQ(d.IsPixelOn(5, -7, 1), 1);
}

// A dither out of memory for a new screen keeps the mode and the screen it
// had, whatever mode it was in; with room it takes the new screen.
TEST(CDither, ScreenModeWithoutMemoryKeepsTheModeAndScreen) {
  const auto look = [](const CDither& d) {
    std::string s = std::to_string(d.GetMode()) + " " +
                    std::to_string(d.GetHalftone().GetCellWidth()) + ":";
    for (int g = 0; g < 256; g += 5)
      for (int i = 0; i < 24; ++i) s += char('0' + d.IsPixelOn(i * 3 - 20, i * 7 - 40, g));
    return s;
  };
  for (const int from : {0, 1, 2}) {
    SCOPED_TRACE(from);
    CDither d;
    d.SetMode(from);
    d.SetScreen(20, 600);
    const std::string before = look(d);
    int refused = 0;
    for (int64_t allowed = 0;; allowed += allowed < 500 ? 7 : 1) {
      try {
        CImageAllocationLimit limit(allowed);
        d.SetMode(0);
        break;
      } catch (const std::bad_alloc&) {
        ++refused;
        ASSERT_EQ(look(d), before) << allowed;
      }
    }
    EXPECT_GT(refused, 70);
    CDither expected;
    expected.SetScreen(20, 600);
    expected.SetMode(0);
    EXPECT_EQ(look(d), look(expected));
  }
}

}  // namespace
}  // namespace gesk
