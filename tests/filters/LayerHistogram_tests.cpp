#include "filters/LayerHistogram.h"

#include <gtest/gtest.h>

#include <numeric>

namespace gesk {
namespace {

uint32_t Sum(const THistogram& h) { return std::accumulate(h, h + 256, 0u); }

TEST(LayerHistogram, OpaquePixelsAddTheirThreeValuesAndTransparentOnesNothing) {
  CImageTile32 image;
  image.Resize(300, 10);
  image.SetPixel(3, 3, 0xFF0A141Eu);  // R 10, G 20, B 30
  image.SetPixel(4, 3, 0x000A141Eu);  // transparent
  image.SetPixel(299, 9, 0x01FF0000u);
  TLayerHistograms h;
  h.red[7] = 99;  // cleared first
  ComputeLayerHistograms32(image, h);
  EXPECT_EQ(h.combined[10], 1u);
  EXPECT_EQ(h.combined[20], 1u);
  EXPECT_EQ(h.combined[30], 1u);
  EXPECT_EQ(h.combined[255], 1u);
  EXPECT_EQ(h.combined[0], 2u);  // green and blue of the red pixel
  EXPECT_EQ(Sum(h.combined), 6u);
  EXPECT_EQ(h.red[10], 1u);
  EXPECT_EQ(h.green[20], 1u);
  EXPECT_EQ(h.blue[30], 1u);
  EXPECT_EQ(h.red[7], 0u);
  EXPECT_EQ(Sum(h.red), 2u);
}

TEST(LayerHistogram, OnlyPixelsInsideTheLayerCount) {
  // 130 x 129: the edge tiles are mostly outside the layer.
  CImageTile8 image8;
  image8.Resize(130, 129);
  image8.FillAll(0);
  image8.SetPixel(129, 128, 7);
  TLayerHistograms h;
  ComputeLayerHistograms8(image8, h);
  EXPECT_EQ(Sum(h.combined), 130u * 129u);
  EXPECT_EQ(h.combined[7], 1u);
  EXPECT_EQ(h.combined[0], 130u * 129u - 1);
  EXPECT_EQ(Sum(h.red), 0u);

  // Padding that holds colour (rows move whole tiles) is not counted.
  CImageTile32 image32;
  image32.Resize(130, 129);
  image32.FillAll(0xFF000000u);
  ComputeLayerHistograms32(image32, h);
  EXPECT_EQ(h.combined[0], 3u * 130u * 129u);
}

TEST(LayerHistogram, MissingTilesCountNothing) {
  CImageTile8 image8;
  image8.Resize(400, 300);
  image8.SetPixel(200, 200, 1);
  TLayerHistograms h;
  ComputeLayerHistograms8(image8, h);
  EXPECT_EQ(Sum(h.combined), 128u * 128u);
}

}  // namespace
}  // namespace gesk
