/*
 * Checks the brush designer's arithmetic with fixed numbers: size steps and limits, the curve
 * exponent under the pointer, the mapping between styles and kinds, and the pressure graph's
 * pixels.
 */
#include "brush/BrushDesign.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(BrushDesignTest, SizeArrowsStepByTheValueBeforeTheStep) {
  const struct {
    double v;
    int d;
    double min, expected;
  } cases[] = {
      {9.5, 1, 1, 10},  {10, 1, 1, 11},    {10, -1, 1, 9},   {31, -1, 1, 28},
      {100, 1, 1, 105}, {200, -1, 1, 190}, {500, 1, 1, 500}, {1, -1, 1, 1},
      {1.5, -1, 1, 1},  {29.5, 1, 1, 30},  {99, 1, 1, 100},  {102, -1, 1, 95},
      {20, -1, 20, 20}, {21, -1, 20, 20},  {9.5, 1, 20, 20}, {3, 1, 20, 20},
  };
  // The minimum is applied after the step, so 9.5 + 0.5 = 10 still ends at 20 when the minimum is
  // 20.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(StepBrushSize(c.v, c.d, c.min), c.expected) << c.v << " " << c.d;
  EXPECT_DOUBLE_EQ(ClampBrushSize(900, 1), 500);
  EXPECT_DOUBLE_EQ(ClampBrushSize(2, 20), 20);
}

TEST(BrushDesignTest, CurveExponentUnderThePointer) {
  const struct {
    int x;
    double control;
  } cases[] = {{0, 0.01}, {1, 1.0 / 40}, {20, 0.5}, {39, 39.0 / 40}, {40, 1.0}, {79, 3.925}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CurveControlAt(c.x, 80), c.control) << c.x;
}

TEST(BrushDesignTest, StylesMapToKindsAndBack) {
  for (int s = 0; s < kBrushStyleCount; ++s) {
    // A style must survive the trip through its kind, so no two styles may share one.
    EXPECT_EQ(BrushStyleOfKind(KindOfBrushStyle(s)), s);
    CBrushInfo b;
    ApplyBrushStylePreset(b, s);
    EXPECT_EQ(b.kind, KindOfBrushStyle(s)) << s;
  }
  for (int32_t unknown :
       {int32_t(kBrushWatercolorOld), int32_t(kBrushAirOld), int32_t(kBrushOffsetCopy), 99, -1})
    EXPECT_EQ(BrushStyleOfKind(unknown), 0) << unknown;
  // Round raises width and minR.
  CBrushInfo round;
  // Starts below the round brush's floor of 20, so the preset has to raise it.
  round.width = 5;
  ApplyBrushStylePreset(round, 5);
  EXPECT_EQ(round.width, 20);
  EXPECT_DOUBLE_EQ(round.minR, 0.6);
}

TEST(BrushDesignTest, GraphDrawsTheCurve) {
  CImage32 graph;
  ASSERT_TRUE(graph.Resize(80, 80));
  CBrushInfo b;
  b.control = 1.0;
  DrawPressureGraph(graph, b);
  // The straight curve runs through the middle; the far corners stay white.
  EXPECT_NE(graph.GetPixel(60, 20), 0xFFFFFFFFu);
  EXPECT_EQ(graph.GetPixel(70, 70), 0xFFFFFFFFu);
  b.control = 3.9;
  DrawPressureGraph(graph, b);
  // With exponent 3.9 the curve at three quarters of the width is only about a third as high,
  // since 0.75 to the power 3.9 is about 0.33. White here also shows that redrawing wiped the
  // earlier straight curve.
  EXPECT_EQ(graph.GetPixel(60, 20), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gesk
