/*
 * Copies tiles between images at an offset given in pixels but applied in whole tiles, and checks
 * where each tile lands. The first test compares the target's occupancy with a map for each
 * offset; the second checks that pixels keep their place inside tiles at the two smaller depths.
 */
#include "image/TileOffsetCopy.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// Which tiles of a 4 x 3 grid hold data, as a row-major string of 0 and 1.
template <class TTile>
std::string Occupancy(const TTile& tiles) {
  std::string s;
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) s += tiles.HasTile(c, r) ? '1' : '0';
  return s;
}

TEST(TileOffsetCopy, TilesMoveByWholeTilesAndThoseOutsideTheGridAreDropped) {
  struct Case {
    int ox, oy;
    const char* tiles;
  };
  // Source tiles (0, 0) and (2, 1) of a 3 x 2 grid; target 4 x 3 tiles.
  const Case cases[] = {
      {0, 0, "100000100000"},     {256, 128, "000000100000"},    // (2, 1) -> (4, 2) is outside
      {-128, 0, "000001000000"},  {-100, -100, "100000100000"},  // truncates toward zero
      {128, 256, "000000000100"}, {600, 0, "000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ox) + ", " + std::to_string(c.oy));
    CImageTile32 source;
    source.Resize(384, 256);
    source.SetPixel(5, 6, 0xFF112233u);
    source.SetPixel(256 + 7, 128 + 8, 0xFF445566u);
    CImageTile32 target;
    target.Resize(512, 384);
    target.SetPixel(500, 380, 0xFFFFFFFFu);  // freed first
    CopyTilesAtTileOffset32(target, c.ox, c.oy, source);
    EXPECT_EQ(Occupancy(target), c.tiles);
    // Integer division drops the part of an offset below one tile: -100 / 128 is 0, so nothing
    // moves, while -128 moves one tile left.
    const int dx = c.ox / 128 * 128, dy = c.oy / 128 * 128;
    // The sign tests are needed because division truncates toward zero: with an offset of -128, x
    // is -123 and -123 / 128 is 0, which would name column 0 instead of a place outside.
    if (target.HasTile((5 + dx) / 128, (6 + dy) / 128) && 5 + dx >= 0 && 6 + dy >= 0) {
      EXPECT_EQ(target.GetPixel(5 + dx, 6 + dy), 0xFF112233u);
    }
  }
}

TEST(TileOffsetCopy, EightAndOneBitTilesCopyWhole) {
  CImageTile8 source8, target8;
  source8.Resize(256, 256);
  source8.SetPixel(130, 1, 77);
  target8.Resize(512, 512);
  CopyTilesAtTileOffset8(target8, 256, 128, source8);
  EXPECT_EQ(target8.GetPixel(256 + 130, 129), 77);

  CImageTile1 source1, target1;
  source1.Resize(256, 256);
  source1.SetPixel(3, 200, 1);
  target1.Resize(512, 512);
  CopyTilesAtTileOffset1(target1, 128, 0, source1);
  EXPECT_EQ(target1.GetPixel(131, 200), 1);
  EXPECT_EQ(target1.GetPixel(3, 200), 0);
}

}  // namespace
}  // namespace gesk
