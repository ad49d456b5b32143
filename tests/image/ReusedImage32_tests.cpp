#include "image/ReusedImage32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/AllocationLimit.h"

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

// A reserve makes room without changing what the image shows: size and
// pixels stay, sizes up to it keep the buffer, a smaller reserve changes
// nothing, and one past what memory can address is refused with the image
// as it was.
TEST(CReusedImage32, AReserveKeepsSizeAndPixelsAndTheBufferForSizesUpToIt) {
  CReusedImage32 image;
  ASSERT_TRUE(image.Resize(300, 200));
  ASSERT_TRUE(HoldsEveryPixel(image, 77));
  ASSERT_TRUE(image.Reserve(1100, 700));
  EXPECT_EQ(image.Width(), 300);
  EXPECT_EQ(image.Height(), 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      ASSERT_EQ(image.RowAddress(y)[x], 77 + uint32_t(y * 7919 + x)) << x << "," << y;
  const uint32_t* reserved = image.Pixels();
  EXPECT_GE(image.CapacityBytes(), size_t(1100) * 700 * 4);
  for (const auto& [w, h] : {std::pair{1100, 700}, std::pair{700, 1100}, std::pair{5, 3}}) {
    ASSERT_TRUE(image.Resize(w, h));
    EXPECT_EQ(image.Pixels(), reserved) << w << "x" << h;
    EXPECT_TRUE(HoldsEveryPixel(image, uint32_t(w))) << w << "x" << h;
  }
  ASSERT_TRUE(image.Reserve(40, 40));
  EXPECT_EQ(image.Pixels(), reserved);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_FALSE(image.Reserve(2147483647, 2147483647));
  EXPECT_EQ(image.Pixels(), reserved);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_TRUE(HoldsEveryPixel(image, 3));
  // A reserve on a freed image starts it as the constructor does.
  CReusedImage32 fresh;
  fresh.Free();
  ASSERT_TRUE(fresh.Reserve(64, 64));
  EXPECT_TRUE(fresh.Resize(64, 64));
  EXPECT_TRUE(HoldsEveryPixel(fresh, 1));
}

// Under a test's allocation limit every buffer counts while held and is
// given back once however it goes (a resize that grows, a reserve that
// moves, a swap, a free, the destructor), and a refused one counts nothing:
// after any of them exactly the buffers allowed can be had again.
TEST(CReusedImage32, EveryBufferCountsAgainstTheLimitUntilItGoes) {
  CImageAllocationLimit limit(3);
  {
    CReusedImage32 a, b;  // two buffers
    ASSERT_TRUE(a.Resize(300, 200));
    ASSERT_TRUE(a.Reserve(1100, 700));  // the old buffer and the new one at once
    ASSERT_TRUE(b.Resize(1024, 600));
    a.Swap(b);
    b.Free();
    ASSERT_TRUE(b.Resize(8, 8));
    CReusedImage32 c;  // the third
    EXPECT_TRUE(c.Resize(40, 40));
    CReusedImage32 d;
    EXPECT_EQ(d.Width(), 0) << "a fourth buffer was not refused";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d.Resize(16, 16));
    EXPECT_FALSE(c.Reserve(2000, 2000));
    c.Free();
    EXPECT_TRUE(d.Resize(16, 16));
    EXPECT_FALSE(c.Resize(16, 16));
  }
  // All given back: three again, and no fourth.
  CReusedImage32 images[3];
  for (CReusedImage32& image : images) EXPECT_EQ(image.Width(), 1);
  CReusedImage32 more;
  EXPECT_FALSE(more.Resize(2, 2));
}

// Moves within the buffer, rows following each other: after each the
// pixels asked for show what they showed `by` pixels further on (a model
// of the image says which), both ways, by less and more than the room the
// buffer has (a copy back to its other end), from a reserved buffer and
// from one of the image's size. Then another size, a reserve, a swap and a
// free take the whole buffer as it came (the address checker tells a
// pixel outside it or a release of the wrong address).
TEST(CReusedImage32, ASlideShowsThePixelsFurtherOnWhereverItStarts) {
  constexpr int w = 37, h = 23;
  constexpr int64_t n = int64_t(w) * h;
  struct TSlide {
    int64_t by, first, count;
  };
  // Whole lines, a line and a few pixels, back, past the room, the
  // pixels of a rect's rows only, and nothing kept.
  const TSlide slides[] = {{w, w, n - w},         {3 * w + 5, 3 * w + 5, n - 3 * w - 5},
                           {-2 * w, 0, n - 2 * w}, {-7, 0, n - 7},
                           {9 * w, 9 * w, n - 9 * w}, {-11 * w - 3, 2 * w, 5 * w},
                           {4 * w, 6 * w + 3, 8 * w}, {w + 1, 0, 0}};
  for (const bool reserved : {true, false}) {
    CReusedImage32 image;
    if (reserved) {
      ASSERT_TRUE(image.Reserve(w, h + h / 2));
    }
    ASSERT_TRUE(image.Resize(w, h));
    std::vector<uint32_t> model(static_cast<size_t>(n));
    uint32_t next = 1;
    const auto refill = [&] {
      for (int64_t i = 0; i < n; ++i) image.Pixels()[i] = model[size_t(i)] = next++;
    };
    refill();
    bool copied = false, moved = false;
    for (int round = 0; round < 6; ++round) {
      for (const TSlide& t : slides) {
        const bool copy = image.Slide(t.by, t.first, t.count);
        (copy ? copied : moved) = true;
        ASSERT_EQ(image.Width(), w);
        ASSERT_EQ(image.Height(), h);
        for (int64_t i = 0; i < n; ++i) {
          const int64_t was = i + t.by;
          if (was < std::max<int64_t>(t.first, 0) || was >= std::min(t.first + t.count, n))
            continue;
          ASSERT_EQ(image.Pixels()[i], model[size_t(was)])
              << "reserved " << reserved << " round " << round << " by " << t.by << " at " << i;
        }
        refill();
      }
    }
    EXPECT_TRUE(copied);
    EXPECT_EQ(moved, reserved);
    ASSERT_TRUE(image.Resize(w + 1, h));
    EXPECT_TRUE(HoldsEveryPixel(image, 4));
    ASSERT_TRUE(image.Resize(w, h));
    image.Slide(-w, 0, n - w);
    ASSERT_TRUE(image.Reserve(3 * w, 3 * h));
    EXPECT_TRUE(HoldsEveryPixel(image, 6));
    image.Slide(2 * w, 0, 0);
    CReusedImage32 other;
    image.Swap(other);
    EXPECT_TRUE(HoldsEveryPixel(other, 8));
    ASSERT_TRUE(image.Resize(w, h));
    image.Slide(-1, 0, n - 1);
    image.Free();
  }
}

}  // namespace
}  // namespace gesk
