#include "document/MangaAlign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "document/GridSettings.h"

namespace gesk {
namespace {

using TPairs = std::vector<std::pair<double, double>>;

TPairs Pairs(const std::vector<CVector2<double>>& points) {
  TPairs out;
  for (const auto& p : points) out.emplace_back(p.x, p.y);
  return out;
}

TEST(RoundToStep, NearestMultipleWithHalvesTowardZero) {
  const double kCm600 = 236.22047244094489;  // 1 cm at 600 dpi
  struct TCase {
    double value, step, want;
  } cases[] = {
      {14.999, 10, 10},
      {15.001, 10, 20},
      {15.0, 10, 10},
      {0.0, 10, 0},
      {300, kCm600, 236},
      {400, kCm600, 472},
      {354.3, kCm600, 236},
      {354.4, kCm600, 472},
      // Negative values take the multiple nearer zero, and a point already on
      // the grid stays there.
      {-10, 10, -10},
      {-14.999, 10, -10},
      {-15.001, 10, -10},
      {-25.5, 10, -20},
      {-300, kCm600, -236},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(RoundToStep(c.value, c.step), c.want) << c.value << " by " << c.step;
}

TEST(RoundToStep, StepsBelowAThousandthRoundToWholePixels) {
  for (double step : {0.0, 0.0009, -0.0005, 1e-300, -10.0, -236.2}) {
    EXPECT_EQ(RoundToStep(14.4, step), 14.0) << step;
    EXPECT_EQ(RoundToStep(14.5, step), 15.0) << step;
  }
  // Whole pixels are the nearest on both sides of the origin.
  EXPECT_EQ(RoundToStep(-14.4, 0.0), -14.0);
  EXPECT_EQ(RoundToStep(-14.5, 0.0), -15.0);
  EXPECT_EQ(RoundToStep(-10.0, 0.0), -10.0);
  // Numbers the thousandths cannot hold do not reach an integer conversion,
  // and the result stays a pixel position a 32-bit caller can hold.
  EXPECT_EQ(RoundToStep(14.5, std::numeric_limits<double>::infinity()), 15.0);
  EXPECT_EQ(RoundToStep(1e300, 10), 2147483647.0);
  EXPECT_EQ(RoundToStep(-1e300, 10), -2147483648.0);
  EXPECT_EQ(RoundToStep(std::nan(""), 10), 0.0);
}

struct TSnapCase {
  int32_t mode;
  bool shown;
  double x, y;
  double wantX, wantY;
};

TEST(CMangaAlign, SnapToGridByGridMode) {
  const TSnapCase cases[] = {
      {CMangaAlign::kGridOff, true, 14.4, 14.6, 14, 15},
      // Left of and above the canvas: the nearest pixel, not one toward 0.
      {CMangaAlign::kGridOff, true, -1.2, -488, -1, -488},
      {CMangaAlign::kGridGrid, false, -0.5, -14.6, -1, -15},
      // The grid only counts while it is shown.
      {CMangaAlign::kGridGrid, false, 14.999, 15.001, 15, 15},
      {CMangaAlign::kGridGrid, true, 14.999, 15.001, 10, 20},
      {CMangaAlign::kGridGrid, true, 15.0, 4.9, 10, 0},
      // Rulers at 600 dpi, shown grid or not.
      {CMangaAlign::kGridRulerCm, false, 300, 400, 236, 472},
      {CMangaAlign::kGridRulerMm, false, 300, 11.8, 307, 0},
  };
  for (const TSnapCase& c : cases) {
    CMangaAlign align;
    align.SetGridMode(c.mode);
    TGridSettings grid;
    grid.SetPixelSpacing(10, 10);
    grid.SetShow(c.shown);
    double x = -1, y = -1;
    CMangaAlign::SnapToGrid(&align, &grid, 600, c.x, c.y, x, y);
    EXPECT_EQ(x, c.wantX) << "mode " << c.mode << " x " << c.x;
    EXPECT_EQ(y, c.wantY) << "mode " << c.mode << " y " << c.y;
  }
}

TEST(CMangaAlign, SnapToGridInCentimetresAndWithoutItsInputs) {
  CMangaAlign align;
  align.SetGridMode(CMangaAlign::kGridGrid);
  TGridSettings grid;
  grid.SetCmSpacing(2.0, 0.5);  // 472.44 and 118.11 pixels at 600 dpi
  grid.SetShow(true);
  double x = 0, y = 0;
  CMangaAlign::SnapToGrid(&align, &grid, 600, 700, 60, x, y);
  EXPECT_EQ(x, 472);
  EXPECT_EQ(y, 118);

  // A resolution that makes the step vanish rounds to whole pixels.
  CMangaAlign::SnapToGrid(&align, &grid, 0, 700.6, 60.2, x, y);
  EXPECT_EQ(x, 701);
  EXPECT_EQ(y, 60);

  x = y = -7;
  CMangaAlign::SnapToGrid(nullptr, &grid, 600, 700, 60, x, y);
  CMangaAlign::SnapToGrid(&align, nullptr, 600, 700, 60, x, y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST(CMangaAlign, StartsWithItsDocumentedState) {
  CMangaAlign align;
  EXPECT_EQ(align.GetGridMode(), 0);
  EXPECT_EQ(align.GetSnapMode(), 0);
  EXPECT_EQ(align.centreX, 10);
  EXPECT_EQ(align.centreY, 10);
  EXPECT_EQ(align.radius, 10);
  EXPECT_EQ(align.parallelAngle, 0.7853981633974483);
  EXPECT_EQ(align.vertexIndex, -1);
  EXPECT_EQ(align.curveScale, 1.0);
  EXPECT_EQ(align.basePoint.x, -1);
  EXPECT_EQ(align.scriptPointer.y, -1);
  EXPECT_EQ(align.closeButton.icon.Width(), 20);
  EXPECT_EQ(align.rotateButton.icon.GetPixel(19, 19), 0xFFFFFFFFu);
  EXPECT_EQ(align.editing, 0);

  align.SetSnapMode(6);
  align.SetSnapMode(7);
  align.SetGridMode(-1);
  EXPECT_EQ(align.GetSnapMode(), 6);
  EXPECT_EQ(align.GetGridMode(), 0);

  align.basePoint = CVector2<double>(3, 4);
  align.ResetPoints();
  EXPECT_EQ(align.basePoint.x, -1);
  EXPECT_EQ(align.basePoint.y, -1);
}

TEST(CMangaAlign, CurveFlipsMirrorWithinTheCurve) {
  CMangaAlign align;
  const std::vector<CVector2<double>> curve = {{10, 5}, {30, 25}, {20, 8}};
  align.curvePoints = curve;
  align.FlipCurveVertical();
  const TPairs flippedV = {{10, 25}, {30, 5}, {20, 22}};
  EXPECT_EQ(Pairs(align.curvePoints), flippedV);
  EXPECT_EQ(Pairs(align.curveSaved), flippedV);
  align.FlipCurveVertical();
  EXPECT_EQ(Pairs(align.curvePoints), Pairs(curve));

  align.FlipCurveHorizontal();
  const TPairs flippedH = {{30, 5}, {10, 25}, {20, 8}};
  EXPECT_EQ(Pairs(align.curvePoints), flippedH);
  EXPECT_EQ(Pairs(align.curveSaved), flippedH);
  align.FlipCurveHorizontal();
  EXPECT_EQ(Pairs(align.curvePoints), Pairs(curve));

  // One point is no curve: nothing changes, the snapped curve included.
  align.curvePoints = {{4, 4}};
  align.curveSaved.clear();
  align.FlipCurveHorizontal();
  EXPECT_EQ(align.curvePoints.size(), 1u);
  EXPECT_TRUE(align.curveSaved.empty());
}

}  // namespace
}  // namespace gesk
