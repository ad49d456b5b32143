/*
 * Checks the counting of pixel values into 256-entry histograms and their drawing as bars. The
 * builders add to the tables they are given, so a caller clears them first, as the tests do with =
 * {}.
 */
#include "image/Histogram.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(Histogram, BuildersCountVisiblePixels) {
  CImage32 image(3, 1);
  image.SetPixel(0, 0, 0x00FFFFFFu);  // transparent white is not counted
  image.SetPixel(1, 0, 0xFF102030u);
  image.SetPixel(2, 0, 0x01102010u);
  THistogram r = {}, g = {}, b = {}, all = {};
  BuildHistogramRGB32(r, g, b, image);
  EXPECT_EQ(r[0x10], 2u);
  EXPECT_EQ(g[0x20], 2u);
  EXPECT_EQ(b[0x30], 1u);
  EXPECT_EQ(b[0x10], 1u);
  EXPECT_EQ(r[0xFF], 0u);
  BuildHistogramCombined32(all, image);
  // All three channels go into one table. Value 0x10 occurs as red in two pixels and as blue in
  // one, which makes 3.
  EXPECT_EQ(all[0x10], 3u);
  EXPECT_EQ(all[0x20], 2u);
  EXPECT_EQ(all[0xFF], 0u);

  CImage8 gray(2, 2);
  gray.Fill(7);
  THistogram h = {};
  h[7] = 1;  // builders add to what is there
  BuildHistogram8(h, gray);
  EXPECT_EQ(h[7], 5u);
}

TEST(Histogram, DrawingBarsAndVeils) {
  CImage32 view(256, 10);
  THistogram empty = {};
  DrawHistogram(empty, view, 1.0, 0xFF000000u, 10, 250);
  EXPECT_EQ(view.GetPixel(100, 9), 0xFFFFFFFFu);
  EXPECT_NE(view.GetPixel(5, 0), 0xFFFFFFFFu);  // veiled below low
  EXPECT_NE(view.GetPixel(251, 0), 0xFFFFFFFFu);
  EXPECT_EQ(view.GetPixel(5, 0), view.GetPixel(251, 9));

  THistogram h = {};
  h[100] = 4;
  h[101] = 2;
  DrawHistogram(h, view, 1.0, 0xFF000000u, 0, 255);
  EXPECT_EQ(view.GetPixel(100, 0), 0xFF000000u);  // the full bar
  // The tallest count, 4, fills the view's height. Half of it reaches up to row 4, so row 3 stays
  // white.
  EXPECT_EQ(view.GetPixel(101, 4), 0xFF000000u);
  EXPECT_EQ(view.GetPixel(101, 3), 0xFFFFFFFFu);

  CImage32 rgb(256, 10);
  THistogram r = {}, g = {}, b = {};
  r[50] = 1;
  g[50] = 1;
  b[60] = 1;
  DrawHistogramRGB(r, g, b, rgb, 1.0, 0, 255);
  EXPECT_EQ(rgb.GetPixel(0, 9), 0xFF404040u);
  const uint32_t both = rgb.GetPixel(50, 9);
  // Red and green bars overlap at 50 and each raises only its own channel above the 0x40
  // background, so blue stays at 0x40.
  EXPECT_GT((both >> 16) & 0xFF, 0x40u);
  EXPECT_GT((both >> 8) & 0xFF, 0x40u);
  EXPECT_EQ(both & 0xFF, 0x40u);
  EXPECT_EQ(rgb.GetPixel(60, 0) & 0xFFFF00u, 0x404000u);
}

}  // namespace
}  // namespace gesk
