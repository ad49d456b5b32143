#pragma once

#include <cstdint>

#include "base/Progress.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// What a filter works on: the region of the target image, the selection mask
// and whom to report progress to. Built on the caller's stack; the filter owns
// nothing in it.
//
// The mask value of target pixel (x, y) is the mask's pixel at
// (x + maskOffsetX, y + maskOffsetY), 0 where the mask has no tile or the
// position is outside it: 0 never changes the pixel, 255 is the full effect.
// A null mask means no selection: every pixel of the region at full strength.
struct TFilterArea {
  TProgressCallback progress = nullptr;
  NRECT rect;
  const CImageTile8* mask = nullptr;
  int32_t maskOffsetX = 0;
  int32_t maskOffsetY = 0;
};

// The 128 x 128 tiles a per-pixel filter visits for a region: the first column
// and row are rect.x / 128 and rect.y / 128 (truncating toward zero, so a
// region starting left of or above the image starts at tile 0), and the counts
// are two more than the region needs. Tiles outside the grid are skipped by
// the tile lookup.
struct TTileRange {
  int32_t firstCol = 0, firstRow = 0, colCount = 0, rowCount = 0;
};
TTileRange GetFilterTileRange(const NRECT& rect);

}  // namespace gesk
