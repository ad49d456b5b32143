#include "image/ReusedImage32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gesk {
namespace {

// Every pixel written and read back: a buffer shorter than its size shows
// as a wrong pixel, or to the address checker as an overflow.
bool HoldsEveryPixel(CImage32& image, uint32_t seed) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.RowAddress(y)[x] = seed + uint32_t(y * 7919 + x);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.RowAddress(y)[x] != seed + uint32_t(y * 7919 + x)) return false;
  return true;
}

// Sizes below, at and above a huge page (2 MiB, 1024 x 512 pixels), growing
// and shrinking: each is usable whole, a size that fits keeps the buffer,
// and buffers of either kind swapped and freed go back as they came (the
// address checker tells a mismatched release).
TEST(CReusedImage32, SizesAcrossTheHugePageKeepTheirBuffer) {
  struct TStep {
    int w, h;
    bool keeps;  // the buffer of the step before still holds it
  };
  const TStep steps[] = {{300, 200, false},  {1024, 512, false},  {1000, 500, true},
                         {1025, 512, false}, {2900, 1630, false}, {100, 100, true},
                         {2000, 2000, true}, {3000, 2000, false}};
  CReusedImage32 image;
  for (const TStep& step : steps) {
    const uint32_t* before = image.Pixels();
    ASSERT_TRUE(image.Resize(step.w, step.h)) << step.w << "x" << step.h;
    EXPECT_EQ(image.Width(), step.w);
    EXPECT_EQ(image.Height(), step.h);
    EXPECT_EQ(image.Pixels() == before, step.keeps) << step.w << "x" << step.h;
    EXPECT_TRUE(HoldsEveryPixel(image, uint32_t(step.w))) << step.w << "x" << step.h;
    ASSERT_TRUE(image.ResizeZeroed(step.w, step.h));
    EXPECT_EQ(image.RowAddress(step.h - 1)[step.w - 1], 0u);
  }
  CReusedImage32 small;
  ASSERT_TRUE(small.Resize(16, 16));
  image.Swap(small);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(small.Width(), 3000);
  EXPECT_TRUE(HoldsEveryPixel(small, 5));
  EXPECT_TRUE(image.Resize(3000, 3000));
  EXPECT_TRUE(HoldsEveryPixel(image, 9));
}

}  // namespace
}  // namespace gesk
