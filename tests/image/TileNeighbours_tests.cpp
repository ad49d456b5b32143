/*
 * One stored pixel makes a single tile, which the test then looks for from cells at various
 * distances and reads through positions on it, off it and outside the image. A read counts on any
 * pixel of a present tile inside the image, even a clear one.
 */
#include "image/TileNeighbours.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TileNeighbours, NearTilesAndPixelsOnPresentTilesOnly) {
  CImageTile32 image;
  image.Resize(300, 200);  // 3 x 2 cells, the last column and row partial
  image.SetPixel(260, 150, 0x80102030);
  EXPECT_TRUE(HasTileNear(image, 2, 1, 0));
  EXPECT_TRUE(HasTileNear(image, 1, 0, 1));
  EXPECT_FALSE(HasTileNear(image, 0, 0, 1));
  EXPECT_TRUE(HasTileNear(image, 3, 2, 1));  // outside the grid, next to the tile
  // Radius 2 around column 5 reaches back to column 3, one short of the tile in column 2.
  EXPECT_FALSE(HasTileNear(image, 5, 1, 2));

  struct {
    int x, y;
    bool counted;
    uint32_t pixel;
  } const cases[] = {
      {260, 150, true, 0x80102030}, {256, 128, true, 0},  // present tile, clear pixel
      {10, 10, false, 0},                                 // missing tile
      {300, 150, false, 0},         {-1, 150, false, 0}, {260, 200, false, 0},
  };
  for (const auto& c : cases) {
    // The start value differs from every expected pixel, so a 0 after an uncounted read shows that
    // the output was written.
    uint32_t p = 0xDEADBEEF;
    EXPECT_EQ(GetPixelIfTile(image, c.x, c.y, p), c.counted) << c.x << ", " << c.y;
    EXPECT_EQ(p, c.pixel) << c.x << ", " << c.y;
  }
  CImageTile8 grey;
  grey.Resize(130, 1);
  grey.SetPixel(129, 0, 9);
  uint8_t v = 1;
  EXPECT_TRUE(GetPixelIfTile(grey, 128, 0, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(GetPixelIfTile(grey, 127, 0, v));
  EXPECT_FALSE(HasTileNear(grey, 0, 0, 0));
  EXPECT_TRUE(HasTileNear(grey, 0, 0, 1));
}

}  // namespace
}  // namespace gesk
