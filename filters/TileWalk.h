#pragma once

#include <cstdint>

#include "filters/FilterArea.h"

namespace gesk {

// The tile walk the per-pixel filters share. Each filter picks per tile which
// of the three mask paths to take: no mask, a mask whose tiles line up with
// the target's (both offsets 0), or a mask read pixel by pixel at an offset.

inline constexpr int kFilterTileSide = CImageTile32::kTileSide;

// Every position of the area's tile range, tile rows from the top and columns
// from the left, counted 1, 2, ...: visit(col, row, count / total x 100).
// Positions outside the tile grid are visited too; the tile lookup skips them.
template <class Visit>
void WalkFilterTiles(const TFilterArea& area, Visit visit) {
  const TTileRange range = GetFilterTileRange(area.rect);
  const double total = double(range.colCount) * range.rowCount;
  int count = 0;
  for (int row = range.firstRow; row < range.firstRow + range.rowCount; ++row) {
    for (int col = range.firstCol; col < range.firstCol + range.colCount; ++col) {
      ++count;
      visit(col, row, count / total * 100.0);
    }
  }
}

inline bool IsMaskAligned(const TFilterArea& area) {
  return area.maskOffsetX == 0 && area.maskOffsetY == 0;
}

// The offset mask path: every position of tile (col, row), in image
// coordinates, whose mask value m is not 0, as fn(x, y, tile x, tile y, m).
template <class Fn>
void ForMaskedTilePositions(const TFilterArea& area, int col, int row, Fn fn) {
  for (int ty = 0; ty < kFilterTileSide; ++ty) {
    const int y = row * kFilterTileSide + ty;
    for (int tx = 0; tx < kFilterTileSide; ++tx) {
      const int x = col * kFilterTileSide + tx;
      const int m = area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
      if (m != 0) fn(x, y, tx, ty, static_cast<uint8_t>(m));
    }
  }
}

}  // namespace gesk
