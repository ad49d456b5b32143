#include "filters/DrawDab1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/Image1.h"

namespace gesk {
namespace {

int Ink(const CImage1& img) {
  int n = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) n += img.GetBit(x, y);
  return n;
}

void Blank(CImage1& img, int w, int h) {
  img.Resize(w, h);
  img.Fill(0);
}

TEST(DrawDab1, DiscCoversItsArea) {
  for (double r : {4.0, 10.0, 30.0}) {
    CImage1 img;
    Blank(img, 80, 80);
    DrawDab1(img, 40.0, 40.0, r, 1, 20);
    EXPECT_NEAR(Ink(img), M_PI * r * r, 0.05 * M_PI * r * r + 2) << r;
    EXPECT_EQ(img.GetBit(39, 39), 1) << r;
    EXPECT_EQ(img.GetBit(0, 0), 0) << r;
    // The row through the centre reaches about r to either side.
    int left = 40, right = 39;
    while (img.GetBit(left - 1, 40)) --left;
    while (img.GetBit(right + 1, 40)) ++right;
    EXPECT_NEAR(40 - left, r, 1.0) << r;
    EXPECT_NEAR(right + 1 - 40, r, 1.0) << r;
  }
  // A small disc at a pixel corner inks the four pixels around it.
  CImage1 small;
  Blank(small, 8, 8);
  DrawDab1(small, 4.0, 4.0, 1.5, 1, 20);
  EXPECT_EQ(Ink(small), 4);
  EXPECT_EQ(small.GetBit(3, 3) + small.GetBit(4, 3) + small.GetBit(3, 4) + small.GetBit(4, 4), 4);
}

TEST(DrawDab1, RefusesRadiiOutsideTheBrushRangeAndCentresFarOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double r : {0.0, -3.0, 500.5, nan}) {
    CImage1 img;
    Blank(img, 16, 16);
    DrawDab1(img, 8, 8, r, 1, 20);
    EXPECT_EQ(Ink(img), 0) << r;
  }
  for (double c : {nan, 1e300, -std::numeric_limits<double>::infinity()}) {
    CImage1 img;
    Blank(img, 16, 16);
    DrawDab1(img, c, 8, 4, 1, 20);
    DrawDab1(img, 8, c, 4, 1, 20);
    EXPECT_EQ(Ink(img), 0) << c;
  }
}

TEST(DrawDab1, ClipsAtTheEdgesAndCanClear) {
  CImage1 img;
  Blank(img, 20, 20);
  DrawDab1(img, 0.0, 0.0, 6.0, 1, 8);  // a quarter of the disc lands
  EXPECT_NEAR(Ink(img), M_PI * 36 / 4, 6);
  DrawDab1(img, -50.0, 10.0, 6.0, 1, 8);  // wholly outside
  img.Fill(1);
  DrawDab1(img, 10.0, 10.0, 3.0, 0, 0);  // ink 0 clears; a sample count of 0 counts as 1
  EXPECT_EQ(img.GetBit(9, 9), 0);
  EXPECT_EQ(img.GetBit(0, 0), 1);
}

}  // namespace
}  // namespace gesk
