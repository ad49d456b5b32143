/*
 * Counts the present tiles in a square of grid cells and reads single pixels, both through
 * TileSlot on a const image. The overloads for each depth forward to shared templates, and
 * HasTileNear is answered by CountTilesAround.
 */
#include "image/TileNeighbours.h"

#include <algorithm>

namespace gesk {

namespace {

template <class TTile>
int CountAround(const TTile& image, int col, int row, int r) {
  if (r < 0) return 0;
  // The block is cut to the grid, so column 0 with r = 1 visits columns 0..1, while a centre far
  // outside leaves c0 > c1 and counts nothing.
  const int c0 = std::max(col - r, 0), c1 = std::min(col + r, image.TileCols() - 1);
  const int r0 = std::max(row - r, 0), r1 = std::min(row + r, image.TileRows() - 1);
  int count = 0;
  for (int y = r0; y <= r1; ++y)
    for (int x = c0; x <= c1; ++x) count += image.TileSlot(x, y) ? 1 : 0;
  return count;
}

}  // namespace

int CountTilesAround(const CImageTile32& image, int col, int row, int r) {
  return CountAround(image, col, row, r);
}
int CountTilesAround(const CImageTile8& image, int col, int row, int r) {
  return CountAround(image, col, row, r);
}
int CountTilesAround(const CImageTile1& image, int col, int row, int r) {
  return CountAround(image, col, row, r);
}

bool HasTileNear(const CImageTile32& image, int col, int row, int c) {
  return CountTilesAround(image, col, row, c) > 0;
}
bool HasTileNear(const CImageTile8& image, int col, int row, int c) {
  return CountTilesAround(image, col, row, c) > 0;
}

namespace {

template <class TTile, class TPixel>
bool PixelIfTile(const TTile& image, int x, int y, TPixel& pixel) {
  pixel = 0;
  // This has to come before the divisions: -5 / 128 truncates to 0 and would pick a tile of column
  // 0.
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return false;
  const auto* tile = image.TileSlot(x / TTile::kTileSide, y / TTile::kTileSide);
  if (!tile) return false;
  pixel = tile->GetPixel(x % TTile::kTileSide, y % TTile::kTileSide);
  return true;
}

}  // namespace

bool GetPixelIfTile(const CImageTile32& image, int x, int y, uint32_t& pixel) {
  return PixelIfTile(image, x, y, pixel);
}
bool GetPixelIfTile(const CImageTile8& image, int x, int y, uint8_t& pixel) {
  return PixelIfTile(image, x, y, pixel);
}

}  // namespace gesk
