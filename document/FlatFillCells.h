#pragma once

// The grid of cells that flat rectangle fills make: between neighbouring
// edges of the fills every pixel has one colour.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/MangaVector.h"

namespace gesk {

// Pixels [x, x + width) of a row of flat-fill cells, all of one colour.
struct TFlatRun {
  int x = 0, width = 0;
  uint32_t color = 0;
};

// The cells CMangaVector::PaintFlatFills paints over `area` (not clipped
// here): for each band of rows between two neighbouring fill edges, top to
// bottom, rows(top, bottom, runs, count) with the runs of colour that cover
// the area's width left to right, each run the colour the fills over it
// give a cleared pixel. False, calling nothing, when more than `most` fills
// (or more than the grid serves) meet the area. Nothing is allocated.
using TFlatCellRows = void (*)(void* context, int top, int bottom, const TFlatRun* runs,
                               size_t count);
bool VisitFlatFillCells(const std::vector<TFlatFill>& fills, const NRECT& area, size_t most,
                        TFlatCellRows rows, void* context);

template <class F>
bool VisitFlatFillCells(const std::vector<TFlatFill>& fills, const NRECT& area, size_t most,
                        const F& rows) {
  return VisitFlatFillCells(
      fills, area, most,
      [](void* f, int top, int bottom, const TFlatRun* runs, size_t count) {
        (*static_cast<const F*>(f))(top, bottom, runs, count);
      },
      const_cast<void*>(static_cast<const void*>(&rows)));
}

}  // namespace gesk
