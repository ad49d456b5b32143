#include "document/LayerStretch.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(LayerStretch, AreaAverageWeighsColourByAlpha) {
  CImageTile32 source;
  source.Resize(4, 2);
  source.SetPixel(0, 0, 0xFFFF0000);
  source.SetPixel(1, 0, 0xFFFF0000);
  source.SetPixel(0, 1, 0x000000FF);  // transparent blue adds no colour
  source.SetPixel(1, 1, 0x000000FF);
  source.SetPixel(2, 0, 0xFF00FF00);
  CImage32 target(2, 1);
  target.Fill(0x12345678);
  StretchRectFromTiles32(target, source, 0, 0, 2, 1, 1, nullptr);
  EXPECT_EQ(target.GetPixel(0, 0), 0x7FFF0000u);
  EXPECT_EQ(target.GetPixel(1, 0) & 0x00FFFFFF, 0x0000FF00u);
  EXPECT_EQ(target.GetPixel(1, 0) >> 24, 63u);

  StretchRectFromTiles32(target, source, 0, 0, 2, 1, 0, nullptr);  // nearest
  EXPECT_EQ(target.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFF00FF00u);
}

TEST(LayerStretch, EnlargementTakesNearestAndZerosCreateNoTiles) {
  CImageTile8 source;
  source.Resize(2, 2);
  source.SetPixel(1, 1, 90);
  CImageTile8 target;
  target.Resize(300, 300);
  StretchTileRectFrom8(target, source, 0, 0, 300, 300, 1, nullptr);
  EXPECT_EQ(target.GetPixel(299, 299), 90);
  // 16.16 steps of 2/300: source pixel 1 begins at target pixel 151.
  EXPECT_EQ(target.GetPixel(151, 151), 90);
  EXPECT_EQ(target.GetPixel(150, 150), 0);
  EXPECT_FALSE(target.HasTile(0, 0));
  EXPECT_TRUE(target.HasTile(2, 2));
}

TEST(LayerStretch, BitsCountAsFullCoverage) {
  CImageTile1 source;
  source.Resize(4, 4);
  source.SetPixel(0, 0, 1);
  source.SetPixel(1, 0, 1);
  CImage8 target;
  target.Resize(2, 2);
  target.Fill(7);
  StretchRectFromBits8(target, source, 0, 0, 2, 2, 1, nullptr);
  EXPECT_EQ(target.GetPixel(0, 0), 127);
  EXPECT_EQ(target.GetPixel(1, 1), 0);
}

TEST(LayerStretch, SixSamplesAndUnknownKinds) {
  // 7 x 3 onto 3 x 2: steps 7/3 and 3/2 put the first samples at columns 0,
  // 2, 4 and rows 0, 1; the samples lie 7/9 across (offsets 0, 0, 1) and 3/4
  // down (offsets 0, 0), so each target value is (4 p(x, y) + 2 p(x + 1, y))
  // x 255 / 1530, truncated.
  CImageTile8 source8;
  CImageTile32 source32;
  CImageTile1 bits;
  source8.Resize(7, 3);
  source32.Resize(7, 3);
  bits.Resize(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const int p = 20 * x + 50 * y + 5;
      source8.SetPixel(x, y, uint8_t(p));
      source32.SetPixel(x, y, 0xFF000000u | uint32_t(p) << 16 | uint32_t(255 - p));
      bits.SetPixel(x, y, x == 3 || (x == 0 && y == 1));
    }
  const uint8_t expected8[2][3] = {{11, 51, 91}, {61, 101, 141}};
  const uint32_t expected32[2][3] = {{0xFF0B00F3u, 0xFF3300CBu, 0xFF5B00A3u},
                                     {0xFF3D00C1u, 0xFF650099u, 0xFF8D0071u}};
  // Set bits count 255: two samples of column 3 give 85, four of column 0 170.
  const uint8_t expectedBits[2][3] = {{0, 85, 0}, {170, 85, 0}};
  for (const int kind : {3, 2, 7, -1}) {
    CImageTile8 target8;
    target8.Resize(3, 2);
    CImage32 target32(3, 2);
    target32.Fill(0x12345678u);
    CImage8 targetBits;
    targetBits.Resize(3, 2);
    targetBits.Fill(9);
    StretchTileRectFrom8(target8, source8, 0, 0, 3, 2, kind, nullptr);
    StretchRectFromTiles32(target32, source32, 0, 0, 3, 2, kind, nullptr);
    StretchRectFromBits8(targetBits, bits, 0, 0, 3, 2, kind, nullptr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(target8.GetPixel(x, y), kind == 3 ? expected8[y][x] : 0) << kind;
        EXPECT_EQ(target32.GetPixel(x, y), kind == 3 ? expected32[y][x] : 0x12345678u) << kind;
        EXPECT_EQ(targetBits.GetPixel(x, y), kind == 3 ? expectedBits[y][x] : 9) << kind;
      }
    if (kind != 3) {
      EXPECT_EQ(target8.CountTiles(), 0) << kind;
    }
  }
  // An enlargement by two or more takes the nearest pixel whatever the kind.
  CImage32 large(14, 6);
  large.Fill(0);
  StretchRectFromTiles32(large, source32, 0, 0, 14, 6, 2, nullptr);
  EXPECT_EQ(large.GetPixel(13, 5), source32.GetPixel(6, 2));
}

// A 40000-wide source reduced to 36 pixels steps past 2^31 in 16.16.
TEST(LayerStretch, LargeReductionDoesNotOverflow) {
  CImageTile32 source;
  source.Resize(40000, 1);
  for (int x = 38800; x < 40000; ++x) source.SetPixel(x, 0, 0xFFFF0000);
  CImage32 target(36, 1);
  target.Fill(0);
  StretchRectFromTiles32(target, source, 0, 0, 36, 1, 1, nullptr);
  EXPECT_EQ(target.GetPixel(35, 0), 0xFFFF0000u);
  EXPECT_EQ(target.GetPixel(0, 0), 0u);
  StretchRectFromTiles32(target, source, 0, 0, 36, 1, 0, nullptr);
  EXPECT_EQ(target.GetPixel(35, 0), 0xFFFF0000u);
}

// A region maps onto every target pixel whose footprint takes in one of its
// pixels. 100 onto 36 steps 2.78 source pixels a target pixel: pixel 5 reads
// from source 13, inside {10, 5}, though 5 x 0.36 + 1 truncates to 2.
TEST(LayerStretch, RegionMapping) {
  struct Case {
    NRECT region;
    int32_t sw, sh, tw, th;
    NRECT want;
  };
  const Case cases[] = {
      {NRECT(128, 0, 129, 129), 1000, 800, 500, 400, NRECT(64, 0, 65, 65)},
      {NRECT(10, 10, 5, 5), 100, 100, 36, 36, NRECT(3, 3, 3, 3)},
      // Overhanging the source on either side.
      {NRECT(-10, 0, 20, 1), 100, 100, 36, 36, NRECT(0, 0, 4, 1)},
      {NRECT(90, 0, 50, 1), 100, 100, 36, 36, NRECT(32, 0, 4, 1)},
      // An enlargement: four target pixels a source pixel.
      {NRECT(3, 0, 2, 1), 10, 10, 40, 40, NRECT(12, 0, 8, 4)},
      // Nothing changed, nothing to redraw.
      {NRECT(5, 5, 0, 0), 100, 100, 36, 36, NRECT(0, 0, 0, 0)},
      {NRECT(120, 0, 10, 10), 100, 100, 36, 36, NRECT(0, 0, 0, 4)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapRegion(c.region, c.sw, c.sh, c.tw, c.th), c.want)
        << c.region.x << "," << c.region.y << " " << c.region.width << "x" << c.region.height;
}

}  // namespace
}  // namespace gesk
