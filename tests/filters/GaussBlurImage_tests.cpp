/*
 * Checks the blur of whole image objects in two ways: a masked 32-bit blur must equal the
 * plain-array blur bit for bit, and an 8-bit blur of a single dot is judged by its shape and sum.
 */
#include "filters/GaussBlurImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "filters/GaussBlurPlain.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {
namespace {

TEST(GaussBlurImage32, BlursThroughAnOffsetMaskLikeThePlainPlane) {
  CImage32 img(50, 30);
  std::vector<uint32_t> plain(50 * 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) {
      // Opaque, and no channel spills into the next: x * 5 peaks at 245 and y * 8 at 232.
      const uint32_t p =
          0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 8) << 8 | ((x * y) & 0xFF);
      img.SetPixel(x, y, p);
      plain[y * 50 + x] = p;
    }
  CImage8 mask(40, 40);
  std::vector<uint8_t> maskPlain(40 * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // Columns 20 to 24 ramp 0, 50, 100, 150, 200, so partial blending is tested besides none and
      // full.
      const uint8_t m = uint8_t(x < 20 ? 0 : x < 25 ? 50 * (x - 20) : 255);
      mask.SetPixel(x, y, m);
      maskPlain[y * 40 + x] = m;
    }
  GaussBlurImage32(img, NRECT(5, 0, 40, 30), 2.0, &mask, -3, 4, nullptr);
  const TMaskRef ref{maskPlain.data(), 40, 40, 40, -3, 4};
  GaussBlurPlane32({plain.data(), 50, 30, 50}, 5, 0, 40, 30, 2.0, &ref, nullptr);
  // Columns outside the blurred 5 to 44 are compared too, so a stray write there fails.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(img.GetPixel(x, y), plain[y * 50 + x]) << x << "," << y;
}

TEST(GaussBlurImage8, WholeImageBlurSpreadsAndKeepsTheTotalRoughly) {
  CImage8 img(21, 21);
  img.Fill(0);
  // At radius 1.5 the kernel reaches int(3 * 1.5) = 4 pixels, so the dot's spread stays clear of
  // the edges.
  img.SetPixel(10, 10, 255);
  GaussBlurImage8(img, NRECT(0, 0, 21, 21), 1.5, nullptr, 0, 0, nullptr);
  int total = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) total += img.GetPixel(x, y);
  EXPECT_LT(img.GetPixel(10, 10), 255);
  EXPECT_GT(img.GetPixel(11, 10), 0);
  // One neighbour lies across and one above, so both passes must spread alike.
  EXPECT_EQ(img.GetPixel(11, 10), img.GetPixel(10, 9));
  EXPECT_NEAR(total, 255, 60);  // truncation keeps it a little below
}

}  // namespace
}  // namespace gesk
