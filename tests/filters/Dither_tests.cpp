#include "filters/Dither.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gesk
