/*
 * Tests the cloud and sand generators through fixed cases: the octave layout for given region
 * sizes, single drawn values, placement, colours, masks and failed allocation. The drawing tests
 * call SetPatternSeed first, then draw into a small image, and two of them replay the same random
 * numbers with CrtSrand and CrtRand to predict the pixels. Where two pictures are compared, one
 * seeding serves both calls, which relies on every run restarting from the stored seed.
 */
#include "filters/CloudSand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "base/CrtRandom.h"
#include "image/TileSampler.h"

// A cap on single allocations, so that the octaves of a very wide sand
// fill cannot be had (sanitizer builds; elsewhere that test is skipped).
extern "C" const char* kv_test_asan_options() {
  // The first option makes a request over the cap return null instead of ending the program. A
  // sand region 32760 wide needs a last octave of side 16384, which is 256 MB at one byte per
  // value and over the cap; the one before takes 64 MB.
  return "allocator_may_return_null=1:max_allocation_size_mb=200";
}

namespace gesk {
namespace {

TFilterArea Region(int x, int y, int w, int h) {
  TFilterArea area;
  area.rect = NRECT(x, y, w, h);
  return area;
}

TEST(CloudSand, OctaveLayoutFollowsTheRegionSize) {
  const TPatternLayout one = PatternLayout(1, 1, false);
  EXPECT_EQ(one.c, 1);
  // ASSERT, not EXPECT, because the next lines index the vector.
  ASSERT_EQ(one.octaves.size(), 1u);
  EXPECT_EQ(one.octaves[0].side, 2);
  EXPECT_EQ(one.octaves[0].amplitude, 255);
  EXPECT_EQ(PatternLayout(1, 1, true).octaves.size(), 1u);

  const TPatternLayout cloud = PatternLayout(300, 200, false);
  EXPECT_EQ(cloud.c, 512);
  EXPECT_EQ(cloud.grid, 512);
  const int sides[] = {2, 4, 8, 16, 32, 64}, amps[] = {255, 127, 63, 31, 15, 7};
  ASSERT_EQ(cloud.octaves.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(cloud.octaves[k].side, sides[k]);
    EXPECT_EQ(cloud.octaves[k].amplitude, amps[k]);
    // Side 2 gives a step of 65536 / 512 = 128, and side 64 gives 63 * 128 = 8064.
    EXPECT_EQ(cloud.octaves[k].step, (sides[k] * 65536 - 65536) / 512);
  }
  const TPatternLayout sand = PatternLayout(300, 200, true);
  ASSERT_EQ(sand.octaves.size(), 8u);
  EXPECT_EQ(sand.octaves.back().side, 256);
  // Sand does not fade its finer octaves: 255 / 8 * 2 = 62 for all eight.
  for (const TPatternOctave& o : sand.octaves) EXPECT_EQ(o.amplitude, 62);

  const TPatternLayout wide = PatternLayout(32760, 1, true);
  EXPECT_EQ(wide.c, 32768);
  EXPECT_EQ(wide.octaves.front().side, 128);
  // Seven doublings from 128. Only the longer side counts, so a height of 1 does not reduce this.
  EXPECT_EQ(wide.octaves.back().side, 16384);
  EXPECT_EQ(PatternLayout(3, 200, false).grid, 256);
  EXPECT_EQ(PatternLayout(128, 3, false).grid, 128);
}

TEST(CloudSand, ASinglePixelTakesTheFirstOctaveValue) {
  SetPatternSeed(99);
  CImageTile8 image;
  image.Resize(4, 4);
  const TFilterArea area = Region(2, 1, 1, 1);
  ASSERT_TRUE(CloudPattern8(&area, image, 255, 0));
  CrtSrand(99);
  const int first = CrtRand();
  // A 1 by 1 region has one octave of side 2, sampled exactly at its first value, so the first
  // draw alone decides the pixel. With colours 255 and 0 the pattern value is written unchanged.
  EXPECT_EQ(image.GetPixel(2, 1), 128 + 255 / 2 - first % 255);
  EXPECT_EQ(image.GetPixel(1, 1), 0);
}

TEST(CloudSand, TheSameSeedGivesThePatternAnchoredAtTheRegion) {
  for (const bool sand : {false, true}) {
    CImageTile8 a, b;
    a.Resize(400, 300);
    b.Resize(400, 300);
    // Equal sizes are essential, since the size sets the layout and with it the number of draws.
    const TFilterArea at0 = Region(0, 0, 300, 200), moved = Region(37, 11, 300, 200);
    SetPatternSeed(4321);
    ASSERT_TRUE(sand ? SandPattern8(&at0, a, 255, 0) : CloudPattern8(&at0, a, 255, 0));
    ASSERT_TRUE(sand ? SandPattern8(&moved, b, 255, 0) : CloudPattern8(&moved, b, 255, 0));
    int distinct = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x + 37, y + 11)) << sand << " " << x << ", " << y;
        // Counted so that a flat picture, which would match itself at any position, does not pass.
        distinct += a.GetPixel(x, y) != a.GetPixel(0, 0);
      }
    EXPECT_GT(distinct, 1000) << sand;
    // The pixels just left of column 37 and just above row 11 lie outside the region and must
    // still be empty.
    EXPECT_EQ(b.GetPixel(36, 100), 0);
    EXPECT_EQ(b.GetPixel(100, 10), 0);
  }
}

TEST(CloudSand, BlackAndWhiteGiveOpaqueGreysWhereWritten) {
  SetPatternSeed(7);
  CImageTile32 image;
  image.Resize(200, 150);
  // Runs over both the left and right edges of the image, while rows 10 to 109 lie inside it.
  const TFilterArea area = Region(-20, 10, 300, 100);
  ASSERT_TRUE(CloudPattern32(&area, image, 0xFF000000, 0xFFFFFFFF));
  int lo = 255, hi = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = image.GetPixel(x, y);
      if (y < 10 || y >= 110) {
        ASSERT_EQ(p, 0u) << x << ", " << y;
        continue;
      }
      ASSERT_EQ(p >> 24, 0xFFu);
      const uint32_t r = (p >> 16) & 255;
      ASSERT_EQ(r, (p >> 8) & 255);
      ASSERT_EQ(r, p & 255);
      // With black and white every channel equals 255 minus the pattern value. The range is
      // tracked to show that the greys vary.
      lo = std::min<int>(lo, int(r));
      hi = std::max<int>(hi, int(r));
    }
  EXPECT_LT(lo, hi);
}

TEST(CloudSand, MaskZeroKeepsPixelsAndPartialMasksBlend) {
  CImageTile8 mask;
  mask.Resize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) mask.SetPixel(x, y, x < 20 ? 0 : x < 40 ? 128 : 255);
  for (const bool depth8 : {true, false}) {
    // Set once for two runs: the unmasked picture supplies the pattern values from which the
    // masked one is predicted.
    SetPatternSeed(55);
    TFilterArea area = Region(0, 0, 60, 60);
    CImageTile8 plain8, masked8;
    CImageTile32 plain32, masked32;
    for (CImageTile8* t : {&plain8, &masked8}) {
      t->Resize(60, 60);
      t->FillAll(200);
    }
    for (CImageTile32* t : {&plain32, &masked32}) {
      t->Resize(60, 60);
      t->FillAll(0xFF204060);
    }
    if (depth8) {
      ASSERT_TRUE(SandPattern8(&area, plain8, 0, 255));
      area.mask = &mask;
      ASSERT_TRUE(SandPattern8(&area, masked8, 0, 255));
    } else {
      ASSERT_TRUE(SandPattern32(&area, plain32, 0xFF000000, 0xFFFFFFFF));
      area.mask = &mask;
      ASSERT_TRUE(SandPattern32(&area, masked32, 0xFF000000, 0xFFFFFFFF));
    }
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        if (depth8) {
          // The middle band mixes pattern and old value with truncation: a pattern value of 100
          // gives (12800 + 25400) / 255 = 149.
          const int want = x < 20   ? 200
                           : x < 40 ? (128 * plain8.GetPixel(x, y) + 127 * 200) / 255
                                    : plain8.GetPixel(x, y);
          ASSERT_EQ(masked8.GetPixel(x, y), want) << x << ", " << y;
        } else if (x < 20) {
          ASSERT_EQ(masked32.GetPixel(x, y), 0xFF204060u);
        } else if (x >= 40) {
          ASSERT_EQ(masked32.GetPixel(x, y), plain32.GetPixel(x, y));
        } else {
          // Only alpha is checked in the partial band: blending two opaque colours must stay
          // opaque.
          ASSERT_EQ(masked32.GetPixel(x, y) >> 24, 0xFFu);
        }
      }
  }
}

TEST(CloudSand, OctavesThatCannotBeHadWriteNothing) {
  // Asks for slightly more than the 256 MB octave. If this succeeds there is no cap, and the
  // failure below could not be provoked.
  void* probe = ::operator new(size_t(260) << 20, std::nothrow);
  if (probe) {
    ::operator delete(probe);
    GTEST_SKIP() << "no allocation cap in this build";
  }
  SetPatternSeed(1);
  const TFilterArea area = Region(0, 0, 32760, 1);
  CImageTile8 grey;
  grey.Resize(32760, 2);
  EXPECT_FALSE(SandPattern8(&area, grey, 255, 0));
  // No tile may exist after the failure, so the octaves have to be obtained before the first pixel
  // is written.
  EXPECT_EQ(grey.CountTiles(), 0);
  CImageTile32 colour;
  colour.Resize(32760, 2);
  EXPECT_FALSE(SandPattern32(&area, colour, 0xFFFFFFFF, 0xFF000000));
  EXPECT_EQ(colour.CountTiles(), 0);
  // The cloud's octaves stay small: it draws.
  EXPECT_TRUE(CloudPattern8(&area, grey, 255, 0));
  // Clouds stop at six octaves, so the largest side is 4096, or 16 MB. The row spans 256 tiles,
  // and more than half must be there.
  EXPECT_GT(grey.CountTiles(), 128);
}

// The generators written out plainly: the octaves filled in order from the
// reseeded generator, and each pixel's sum of bilinear samples.
TEST(CloudSand, MatchesThePlainSumOfOctaveSamples) {
  // The regions start left of or above the image, run past its lower edge or shrink to one pixel.
  // The height of 520 makes c = 1024, where the first octave has side 4 instead of 2.
  struct {
    NRECT rect;
    bool sand;
  } const cases[] = {{NRECT(-7, 5, 300, 200), false},
                     {NRECT(-7, 5, 300, 200), true},
                     {NRECT(20, -30, 70, 520), true},
                     {NRECT(3, 4, 1, 1), false}};
  for (const auto& c : cases) {
    SetPatternSeed(808);
    CImageTile8 image;
    image.Resize(320, 240);
    TFilterArea area;
    area.rect = c.rect;
    ASSERT_TRUE(c.sand ? SandPattern8(&area, image, 255, 0) : CloudPattern8(&area, image, 255, 0));
    const TPatternLayout layout = PatternLayout(c.rect.width, c.rect.height, c.sand);
    // Seeded right before the octaves are filled, so the first draw goes to the first value of the
    // first octave.
    CrtSrand(808);
    std::vector<std::unique_ptr<CImage8>> octaves;
    for (const TPatternOctave& o : layout.octaves) {
      octaves.push_back(std::make_unique<CImage8>(o.side, o.side));
      for (int y = 0; y < o.side; ++y)
        for (int x = 0; x < o.side; ++x)
          octaves.back()->SetPixel(x, y, uint8_t(128 + o.amplitude / 2 - CrtRand() % o.amplitude));
    }
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.rect.x && x < c.rect.x + c.rect.width && y >= c.rect.y &&
                            y < c.rect.y + c.rect.height;
        // Pixels outside the region are expected to be 0, so the comparison also catches writes
        // beyond it.
        int v = 0;
        if (inside) {
          v = 128;
          // Positions count from the region's corner, also when that corner lies outside the
          // image: with x = -7, image column 0 samples pattern column 7.
          for (size_t k = 0; k < octaves.size(); ++k)
            v += SampleBilinear8(*octaves[k], int64_t(x - c.rect.x) * layout.octaves[k].step,
                                 int64_t(y - c.rect.y) * layout.octaves[k].step) -
                 128;
          v = std::clamp(v, 0, 255);
        }
        ASSERT_EQ(image.GetPixel(x, y), v) << c.sand << " at " << x << ", " << y;
      }
  }
}

}  // namespace
}  // namespace gesk
