/*
 * Paints known pixels into a layer's tile stores and checks the point FindFirstTileCenter reports:
 * the centre of the first held tile in row order, or 0, 0 when the layer's kind offers none.
 */
#include "document/FirstTileCenter.h"

#include <gtest/gtest.h>

#include "document/MangaLayer.h"

namespace gesk {
namespace {

TEST(FirstTileCenter, TheFirstPaintedTileInRowOrder) {
  const struct {
    int32_t kind;
    // The first pixel lands in tile column 2, row 1, which starts at 256, 128; half a tile more
    // gives 320, 192.
    int wantX, wantY;
  } cases[] = {{kLayer32, 320, 192}, {kLayer8, 320, 192}, {kLayer1, 320, 192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CMangaLayer layer;
    layer.SetKind(c.kind);
    // Starting from -1 shows that zeros are written even when no tile exists.
    int32_t x = -1, y = -1;
    const auto paint = [&](int px, int py) {
      if (c.kind == kLayer32) layer.GetTile32().SetPixel(px, py, 0xFF000000u);
      if (c.kind == kLayer8) layer.GetTile8().SetPixel(px, py, 9);
      if (c.kind == kLayer1) layer.GetTile1().SetPixel(px, py, 1);
    };
    ASSERT_TRUE(layer.GetTile32().Resize(600, 400));
    ASSERT_TRUE(layer.GetTile8().Resize(600, 400));
    ASSERT_TRUE(layer.GetTile1().Resize(600, 400));
    FindFirstTileCenter(layer, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Third tile of the second row, then one further right on the same row
    // and one lower down: the scan keeps the first.
    paint(2 * 128 + 7, 128 + 100);
    paint(4 * 128, 128);
    paint(0, 3 * 128);
    FindFirstTileCenter(layer, x, y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST(FirstTileCenter, AVectorLayerHasNoPixelStore) {
  CMangaLayer layer;
  ASSERT_TRUE(layer.GetTile32().Resize(300, 300));
  layer.GetTile32().SetPixel(200, 200, 0xFF000000u);
  // The 32-bit store still holds its tile here, yet it must not count.
  layer.SetKind(kLayerVector);
  int32_t x = 5, y = 5;
  FindFirstTileCenter(layer, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace gesk
