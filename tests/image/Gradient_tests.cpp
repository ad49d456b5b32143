/*
 * Checks the gradient fill between two coloured points, through the short call DrawGradientImage32
 * and the full RenderGradientImage32 with its mask, inside-only flag and progress listener, and
 * also DrawBorder. The tests clear an image, paint into it and compare pixels at chosen distances
 * from the first point.
 */
#include "image/Gradient.h"

#include <gtest/gtest.h>

#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int Alpha(const CImage32& im, int x, int y) { return static_cast<int>(im.GetPixel(x, y) >> 24); }

TEST(RenderGradientImage32, LinearFadeRunsFromFullToNothing) {
  CImage32 im(130, 1);
  im.Fill(0);
  // The last three numbers choose the shape, the repeat and the fade, in that order. With the fade
  // at 1 the second colour is not used and alpha runs down to 0 at x = 100.
  ASSERT_TRUE(DrawGradientImage32(im, NRECT(0, 0, 130, 1), 0, 0, kBlack, 100, 0, kWhite, 0, 0, 1));
  EXPECT_EQ(im.GetPixel(0, 0), kBlack);
  EXPECT_NEAR(Alpha(im, 50, 0), 128, 1);
  for (int x = 100; x < 130; ++x) EXPECT_EQ(im.GetPixel(x, 0), 0u) << x;
  for (int x = 1; x < 100; ++x) EXPECT_LE(Alpha(im, x, 0), Alpha(im, x - 1, 0)) << x;
}

TEST(RenderGradientImage32, MirrorRepeatReversesBeyondTheEnd) {
  CImage32 im(200, 1);
  im.Fill(0);
  ASSERT_TRUE(DrawGradientImage32(im, NRECT(0, 0, 200, 1), 0, 0, kBlack, 100, 0, kWhite, 0, 2, 1));
  // Pixels at equal distances on both sides of the end must match: k = 8 compares x = 108 with x =
  // 92.
  for (int k = 1; k < 100; k += 7)
    EXPECT_NEAR(Alpha(im, 100 + k, 0), Alpha(im, 100 - k, 0), 2) << k;
  im.Fill(0);
  ASSERT_TRUE(DrawGradientImage32(im, NRECT(0, 0, 200, 1), 0, 0, kBlack, 100, 0, kWhite, 0, 1, 1));
  EXPECT_NEAR(Alpha(im, 110, 0), Alpha(im, 10, 0), 2);  // wrap starts over
}

TEST(RenderGradientImage32, RadialClampGrowsWithTheSquaredDistance) {
  CImage32 im(220, 220);
  im.Fill(0);
  ASSERT_TRUE(
      DrawGradientImage32(im, NRECT(0, 0, 220, 220), 110, 110, kBlack, 210, 110, kWhite, 1, 0, 0));
  EXPECT_EQ(im.GetPixel(110, 110), kBlack);
  // The radius is 100 and this pixel is 50 away, so the share of white is 0.5 squared, and 255 *
  // 0.25 = 63.75 is cut to 63.
  EXPECT_EQ(im.GetPixel(160, 110) & 0xFF, 63u);  // a quarter of the range at half the radius
  EXPECT_EQ(im.GetPixel(110, 10), kWhite);
  im.Fill(0);
  ASSERT_TRUE(
      DrawGradientImage32(im, NRECT(0, 0, 220, 220), 110, 110, kBlack, 210, 110, kWhite, 2, 0, 0));
  EXPECT_EQ(im.GetPixel(110, 110), kWhite);  // reversed
}

TEST(RenderGradientImage32, CoincidentPointsPaintNothing) {
  CImage32 im(8, 8);
  im.Fill(0);
  // Two equal points give the gradient no direction or length, so the call reports failure and
  // leaves the image as it was.
  EXPECT_FALSE(DrawGradientImage32(im, NRECT(0, 0, 8, 8), 3, 3, kBlack, 3, 3, kWhite, 0, 0, 0));
  EXPECT_TRUE(im.IsAll(0));
}

TEST(RenderGradientImage32, MaskAndInsideOnlyLimitThePaint) {
  CImage32 im(8, 4);
  im.Fill(0);
  im.SetPixel(5, 1, kWhite);
  CImage8 mask(10, 10);
  mask.Fill(0);
  mask.SetPixel(2 + 1, 1 + 2, 255);  // mask offset (1, 2)
  mask.SetPixel(5 + 1, 1 + 2, 255);
  ASSERT_TRUE(RenderGradientImage32(im, &mask, NRECT(0, 0, 8, 4), 0, 0, kBlack, 255, 8, 0, kBlack,
                                    255, 1, 2, 0, 0, 0, false, nullptr));
  EXPECT_EQ(im.GetPixel(2, 1), kBlack);
  EXPECT_EQ(im.GetPixel(3, 1), 0u);
  // The rectangle reaches past the image on every side and is clipped. With the inside-only flag
  // set, the opaque pixel at (5, 1) is repainted while (0, 0) stays empty.
  ASSERT_TRUE(RenderGradientImage32(im, nullptr, NRECT(-5, -5, 20, 20), 0, 0, 0xFF0000FFu, 255, 8,
                                    0, 0xFF0000FFu, 255, 0, 0, 0, 0, 0, true, nullptr));
  EXPECT_EQ(im.GetPixel(5, 1), 0xFF0000FFu);
  EXPECT_EQ(im.GetPixel(0, 0), 0u);  // transparent: untouched
}

// The lambdas below capture nothing, so what they count is kept here.
int g_reports = 0;
uint32_t g_clock = 0;

TEST(RenderGradientImage32, StopsWhenTheListenerSaysSo) {
  // Each reading is 1000 later than the one before, so time passes for the progress code without
  // the test having to wait.
  SetProgressClock([] { return g_clock += 1000; });
  g_reports = 0;
  CImage32 im(4, 4);
  im.Fill(0);
  const auto stop = [](TProgressInfo) -> int32_t {
    ++g_reports;
    return 0;
  };
  EXPECT_FALSE(RenderGradientImage32(im, nullptr, NRECT(0, 0, 4, 4), 0, 0, kBlack, 255, 4, 0,
                                     kWhite, 255, 0, 0, 0, 0, 0, false, stop));
  // The clock is reset for the tests that run after this one. An ASSERT above would return early
  // and skip this line.
  SetProgressClock(nullptr);
  // Returning 0 stops the fill at the first report, which comes after a row has been painted.
  EXPECT_EQ(g_reports, 1);
  EXPECT_EQ(im.GetPixel(0, 0), kBlack);  // the first row stays painted
  EXPECT_EQ(im.GetPixel(0, 1), 0u);
}

TEST(DrawBorder, FramesTheImage) {
  CImage32 im(4, 3);
  im.Fill(0);
  DrawBorder(im, kBlack, 255);
  EXPECT_EQ(GetRect(im), NRECT(0, 0, 4, 3));
  EXPECT_EQ(im.GetPixel(0, 0), kBlack);
  EXPECT_EQ(im.GetPixel(3, 2), kBlack);
  EXPECT_EQ(im.GetPixel(1, 1), 0u);
}

}  // namespace
}  // namespace gesk
