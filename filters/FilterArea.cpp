/*
 * Converts a pixel region into a range of tiles.
 */
#include "filters/FilterArea.h"

namespace gesk {

TTileRange GetFilterTileRange(const NRECT& rect) {
  TTileRange r;
  r.firstCol = rect.x / 128;
  r.firstRow = rect.y / 128;
  // A width of 129 gives 2 + 2 = 4 columns.
  r.colCount = static_cast<int32_t>((int64_t{rect.width} + 127) / 128 + 2);
  r.rowCount = static_cast<int32_t>((int64_t{rect.height} + 127) / 128 + 2);
  return r;
}

}  // namespace gesk
