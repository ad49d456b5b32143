/*
 * Checks DrawDab32, which paints one round brush dab into a 32-bit image from a centre, a radius
 * and a TDabParam. Each test clears its image, changes the parameters it is about and compares
 * single pixels. Pixel x covers the span from x to x + 1, so distances are measured from x + 0.5.
 */
#include <gtest/gtest.h>

#include "image/Dab.h"
#include "image/Image32.h"
#include "image/NoisePlane.h"

namespace gesk {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

TDabParam Param() {
  TDabParam p;
  p.Init();
  p.color = kBlack;
  return p;
}

int Alpha(const CImage32& im, int x, int y) { return static_cast<int>(im.GetPixel(x, y) >> 24); }

int CountChanged(const CImage32& im) {
  int n = 0;
  for (int y = 0; y < im.Height(); ++y) {
    for (int x = 0; x < im.Width(); ++x) n += im.GetPixel(x, y) != 0;
  }
  return n;
}

TEST(DrawDab32, HalfPixelDabTouchesOnlyItsPixel) {
  CImage32 im(24, 24);
  im.Fill(0);
  // The circle spans 10 to 11 both ways, exactly one pixel. Its coverage is 255 * 9 / 25 = 91.8,
  // cut to 91.
  ASSERT_TRUE(DrawDab32(im, 10.5, 10.5, 0.5, Param()));
  EXPECT_EQ(CountChanged(im), 1);
  EXPECT_EQ(Alpha(im, 10, 10), 91);  // 9 of 25 samples
}

TEST(DrawDab32, RefusesBadRadiiAndMisses) {
  CImage32 im(24, 24);
  im.Fill(0);
  EXPECT_FALSE(DrawDab32(im, 10, 10, 600, Param()));
  EXPECT_FALSE(DrawDab32(im, 10, 10, 0, Param()));
  EXPECT_FALSE(DrawDab32(im, 10, 10, -2, Param()));
  EXPECT_FALSE(DrawDab32(im, -50, 10, 4, Param()));
  // A centre this far out does not fit an int, so the miss has to be found before any conversion
  // to pixel coordinates.
  EXPECT_FALSE(DrawDab32(im, 1e300, 10, 4, Param()));
  EXPECT_TRUE(im.IsAll(0));
}

TEST(DrawDab32, LargeDabIsSolidInsideAndRoundAtTheEdge) {
  CImage32 im(64, 64);
  im.Fill(0);
  ASSERT_TRUE(DrawDab32(im, 32, 32, 20, Param()));
  EXPECT_EQ(im.GetPixel(32, 32), kBlack);
  EXPECT_EQ(im.GetPixel(20, 20), kBlack);
  EXPECT_EQ(im.GetPixel(12, 12), 0u);  // corner of the box, outside the circle
  // This pixel begins at x = 52, exactly one radius from the centre, so none of it lies inside.
  EXPECT_EQ(im.GetPixel(52, 32), 0u);
  const int edge = Alpha(im, 46, 46);  // its centre lies 20.5 from the dab's
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

TEST(DrawDab32, WithoutAntiAliasEdgesArePaintedWholeFromHalfCoverage) {
  CImage32 aa(24, 24), hard(24, 24);
  aa.Fill(0);
  hard.Fill(0);
  TDabParam p = Param();
  ASSERT_TRUE(DrawDab32(aa, 11.3, 11.7, 2.6, p));
  p.antiAlias = 0;
  ASSERT_TRUE(DrawDab32(hard, 11.3, 11.7, 2.6, p));
  int partial = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const int a = Alpha(aa, x, y);
      partial += a > 0 && a < 255;
      ASSERT_EQ(hard.GetPixel(x, y), a >= 128 ? kBlack : 0u) << x << "," << y;
    }
  }
  // Makes sure the dab had enough partly covered pixels for the comparison above to mean
  // something.
  EXPECT_GT(partial, 4);
}

TEST(DrawDab32, ZeroSampleCountsAndStepsCountAsOne) {
  CImage32 a(24, 24), b(24, 24);
  a.Fill(0);
  b.Fill(0);
  TDabParam p = Param();
  p.samples = 1;
  ASSERT_TRUE(DrawDab32(a, 10.2, 10.6, 2.5, p));
  p.samples = 0;
  // A sample count of 0 and steps of 0 or -3 must paint the same pixels as the first dab, which
  // keeps the steps set by Init.
  p.stepX = 0;
  p.stepY = -3;
  ASSERT_TRUE(DrawDab32(b, 10.2, 10.6, 2.5, p));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y));
  }
}

TEST(DrawDab32, SoftDabFadesFromTheCentre) {
  CImage32 im(64, 64);
  im.Fill(0);
  TDabParam p = Param();
  p.soft = 1;
  ASSERT_TRUE(DrawDab32(im, 32, 32, 20, p));
  EXPECT_EQ(Alpha(im, 32, 32), 255);
  int last = 255;
  for (int x = 33; x < 52; ++x) {
    const int a = Alpha(im, x, 32);
    EXPECT_LE(a, last) << x;
    last = a;
  }
  // Sigma is 20 / 3, so 10 pixels out is 1.5 sigma, where a Gaussian has fallen to 0.32, about 83
  // of 255.
  EXPECT_LT(Alpha(im, 42, 32), 128);  // half the radius: sigma is a third of it
  EXPECT_GT(Alpha(im, 42, 32), 64);
}

TEST(DrawDab32, InsideOnlyBlendLeavesTransparentPixels) {
  CImage32 im(24, 24);
  im.Fill(0);
  // Only row 10 is opaque, so the dab may show there and nowhere else.
  for (int x = 0; x < 24; ++x) im.SetPixel(x, 10, 0xFFFFFFFFu);
  TDabParam p = Param();
  p.fullBlend = 0;
  ASSERT_TRUE(DrawDab32(im, 12, 10, 5, p));
  EXPECT_EQ(im.GetPixel(12, 10), kBlack);
  EXPECT_EQ(im.GetPixel(12, 11), 0u);
}

TEST(DrawDab32, NoiseKeepsPixelsWhoseOpacityReachesTheNoise) {
  FillNoisePlane(7);
  CImage32 im(64, 64);
  im.Fill(0);
  TDabParam p = Param();
  p.noise = 1;
  p.opacity = 128;
  ASSERT_TRUE(DrawDab32(im, 32, 32, 20, p));
  int kept = 0;
  // This square lies wholly inside the circle, its corners about 17 from the centre, so edge
  // coverage plays no part. A kept pixel gets the full colour, not a half-transparent one,
  // although the opacity is 128.
  for (int y = 20; y < 44; ++y) {
    for (int x = 20; x < 44; ++x) {
      const bool on = 128 >= GetNoisePixel(x, y);
      ASSERT_EQ(im.GetPixel(x, y), on ? kBlack : 0u) << x << "," << y;
      kept += on;
    }
  }
  EXPECT_GT(kept, 100);
  EXPECT_LT(kept, 24 * 24 - 100);
}

}  // namespace
}  // namespace gesk
