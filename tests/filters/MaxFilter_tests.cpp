/*
 * Checks that the maximum filter, working in place on an 8-bit image, gives each pixel the largest
 * value in the square of the given radius around it. A single bright pixel, a direct search on
 * random images, and radii of zero, below zero and near the integer limit cover it.
 */
#include "filters/MaxFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/CrtRandom.h"
#include "image/Image8.h"

namespace gesk {
namespace {

TEST(MaxFilterImage8, SinglePixelGrowsIntoASquare) {
  CImage8 img(12, 10);
  img.Fill(0);
  img.SetPixel(5, 4, 100);
  MaxFilterImage8(img, 2, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x <= 7 && y >= 2 && y <= 6;
      EXPECT_EQ(img.GetPixel(x, y), inside ? 100 : 0) << x << "," << y;
    }
}

TEST(MaxFilterImage8, MatchesTheNeighbourhoodMaximum) {
  for (int r : {1, 3, 7, 40}) {
    CImage8 img(37, 23);
    CrtSrand(r);
    // About one pixel in seven gets a random value and the rest stay 0, so at radius 1 many
    // windows hold only one or two candidates.
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) img.SetPixel(x, y, CrtRand() % 7 == 0 ? CrtRand() & 0xFF : 0);
    CImage8 expected(37, 23);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        int v = 0;
        // Radius 40 exceeds both sides of the 37 x 23 image, so there each window spans all of it.
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) v = std::max<int>(v, img.GetPixel(x + dx, y + dy));
        expected.SetPixel(x, y, uint8_t(v));
      }
    MaxFilterImage8(img, r, nullptr);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        ASSERT_EQ(img.GetPixel(x, y), expected.GetPixel(x, y)) << r << ": " << x << "," << y;
  }
}

TEST(MaxFilterImage8, ZeroOrNegativeRadiusChangesNothing) {
  for (int r : {0, -4}) {
    CImage8 img(5, 5);
    img.Fill(0);
    img.SetPixel(2, 2, 77);
    MaxFilterImage8(img, r, nullptr);
    EXPECT_EQ(img.GetPixel(2, 2), 77);
    EXPECT_EQ(img.GetPixel(1, 2), 0);
  }
  CImage8 wide(3, 2);
  wide.Fill(0);
  wide.SetPixel(0, 0, 9);
  MaxFilterImage8(wide, 0x7FFFFFFF, nullptr);  // a huge radius floods the image
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(wide.GetPixel(x, y), 9);
}

}  // namespace
}  // namespace gesk
