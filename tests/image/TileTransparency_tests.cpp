#include "image/TileTransparency.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// 200 x 130 spans 2 x 2 tiles whose right and bottom parts lie outside the
// image; those parts stay 0 and must not count.
void FillOpaque(CImageTile32& image) {
  image.Resize(200, 130);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, 0xFF102030);
}

TEST(CImageTile32HasTransparency, OpaqueInsideTheImageOnly) {
  CImageTile32 image;
  FillOpaque(image);
  ASSERT_EQ(image.CountTiles(), 4);
  EXPECT_FALSE(CImageTile32HasTransparency(image));

  image.SetPixel(199, 129, 0xFE102030);
  EXPECT_TRUE(CImageTile32HasTransparency(image));

  FillOpaque(image);
  image.FreeTile(1, 1);
  EXPECT_TRUE(CImageTile32HasTransparency(image));
}

}  // namespace
}  // namespace gesk
