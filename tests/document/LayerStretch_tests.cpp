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

TEST(LayerStretch, RegionMapping) {
  EXPECT_EQ(MapRegion(NRECT(128, 0, 129, 129), 1000, 800, 500, 400), NRECT(64, 0, 65, 65));
  EXPECT_EQ(MapRegion(NRECT(10, 10, 5, 5), 100, 100, 36, 36), NRECT(3, 3, 2, 2));
}

}  // namespace
}  // namespace gesk
