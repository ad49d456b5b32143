/*
 * Checks 256-entry byte tables for levels, posterizing, channel scaling and curves against literal
 * values or short formulas. Each test builds a table, then reads single entries or the whole of
 * it. The cases dwell on truncation, on results held within 0 to 255, and on parameters such as
 * equal in-points, NaN or a negative percentage that must still give usable tables.
 */
#include "filters/LookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gesk {
namespace {

TLookupTable Levels(int inLow, int inHigh, int outLow, int outHigh, double gamma) {
  TLevelParams p;
  p.inLow = inLow;
  p.inHigh = inHigh;
  p.outLow = outLow;
  p.outHigh = outHigh;
  p.gamma = gamma;
  TLookupTable t;
  BuildLevelsTable(p, t);
  return t;
}

TEST(BuildLevelsTable, DefaultsGiveIdentityAndSwappedOutputsInvert) {
  TLookupTable identity;
  BuildLevelsTable(TLevelParams{}, identity);
  const TLookupTable inverted = Levels(0, 255, 255, 0, 1.0);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(identity[v], v);
    EXPECT_EQ(inverted[v], 255 - v);
  }
}

TEST(BuildLevelsTable, InputRangeAndGammaShapeTheRamp) {
  const TLookupTable t = Levels(50, 150, 0, 255, 1.0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[50], 0);
  EXPECT_EQ(t[100], 127);  // trunc(127.5)
  EXPECT_EQ(t[150], 255);
  EXPECT_EQ(t[255], 255);
  const TLookupTable g = Levels(0, 255, 0, 255, 2.0);
  // Gamma acts as the exponent 1 / gamma, so 2.0 means a square root: 64 / 255 is about 0.251, its
  // root about 0.501, and 255 times that is about 127.75, truncated to 127.
  EXPECT_EQ(g[64], static_cast<int>(255 * std::sqrt(64 / 255.0)));
  const TLookupTable raised = Levels(0, 255, 40, 255, 1.0);
  EXPECT_EQ(raised[0], 40);
}

TEST(BuildLevelsTable, DegenerateParametersGiveFiniteTables) {
  // Equal in-points would divide 0 by 0: they become a step at the in-point.
  const TLookupTable step = Levels(100, 100, 0, 255, 1.0);
  EXPECT_EQ(step[99], 0);
  EXPECT_EQ(step[100], 0);
  EXPECT_EQ(step[101], 255);
  // A gamma of 0 or less (or NaN) counts as 1.
  for (double gamma : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    const TLookupTable t = Levels(0, 255, 0, 255, gamma);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(t[v], v) << gamma;
  }
  // Out-points beyond a byte are held at its ends.
  const TLookupTable wide = Levels(0, 255, -100, 400, 1.0);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(wide[255], 255);
}

TEST(BuildPosterizeTable, LevelsSpreadEvenly) {
  TLookupTable two, four;
  BuildPosterizeTable(2, two);
  BuildPosterizeTable(4, four);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(two[v], v < 128 ? 0 : 255) << v;
    // Four levels make steps 255 / 4 = 63.75 wide, so 64 is the first value of the second step,
    // and outputs lie 255 / 3 = 85 apart.
    const int expected4 = v < 64 ? 0 : v < 128 ? 85 : v < 192 ? 170 : 255;
    EXPECT_EQ(four[v], expected4) << v;
  }
}

TEST(BuildPosterizeTable, FewerThanTwoLevelsCountAsTwo) {
  TLookupTable two;
  BuildPosterizeTable(2, two);
  for (int n : {1, 0, -5}) {
    TLookupTable t;
    BuildPosterizeTable(n, t);
    EXPECT_EQ(t, two) << n;
  }
}

TEST(BuildChannelScaleTable, ScalesAndHoldsInsideAByte) {
  // 300 percent of 84 is 252 and fits, 85 lands exactly on 255, and 50 percent of 255 is 127.5,
  // cut to 127.
  const struct {
    int percent, v, out;
  } cases[] = {{300, 84, 252}, {300, 85, 255}, {300, 255, 255}, {0, 200, 0},
               {50, 255, 127}, {-50, 100, 0},  {100, 77, 77}};
  for (const auto& c : cases) {
    TLookupTable t;
    BuildChannelScaleTable(c.percent, t);
    EXPECT_EQ(t[c.v], c.out) << c.percent << " " << c.v;
  }
}

TEST(BuildCurveTable, TruncatesAndHolds) {
  std::array<double, 256> curve{};
  // The 0.9 tells truncation from rounding: entry 100 holds 100.9 and must come out as 100, not
  // 101.
  for (int v = 0; v < 256; ++v) curve[v] = v + 0.9;
  curve[1] = -3.0;
  curve[2] = 1e9;
  curve[3] = std::numeric_limits<double>::quiet_NaN();
  TLookupTable t;
  BuildCurveTable(curve, t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 255);
  EXPECT_EQ(t[3], 0);
  EXPECT_EQ(t[100], 100);
  EXPECT_EQ(t[255], 255);
}

}  // namespace
}  // namespace gesk
