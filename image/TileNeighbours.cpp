#include "image/TileNeighbours.h"

#include <algorithm>

namespace gesk {

namespace {

template <class TTile>
int CountAround(const TTile& image, int col, int row, int r) {
  if (r < 0) return 0;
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

}  // namespace gesk
