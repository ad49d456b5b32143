#include "image/TileOffsetCopy.h"

#include <memory>

namespace gesk {

namespace {

// A target cell that receives a source tile keeps its own tile and has it
// overwritten, so a copy into the same target again allocates nothing; a
// missing one gets a copy of the source tile straight away (no zero fill
// first). Cells that receive nothing are freed.
template <class TTile>
void CopyAtTileOffset(TTile& target, int32_t ox, int32_t oy, const TTile& source) {
  const int32_t dc = ox / 128, dr = oy / 128;
  for (int32_t row = 0; row < target.TileRows(); ++row)
    for (int32_t col = 0; col < target.TileCols(); ++col) {
      const auto* tile = source.GetTile(col - dc, row - dr);
      if (!tile) {
        target.FreeTile(col, row);
        continue;
      }
      if (auto* kept = target.GetTile(col, row)) {
        kept->CopyFrom(*tile);
        continue;
      }
      auto copy = std::make_unique<typename TTile::Image>();
      if (copy->CopyFrom(*tile)) target.PutTile(col, row, std::move(copy));
    }
}

}  // namespace

void CopyTilesAtTileOffset32(CImageTile32& target, int32_t ox, int32_t oy,
                             const CImageTile32& source) {
  CopyAtTileOffset(target, ox, oy, source);
}

void CopyTilesAtTileOffset8(CImageTile8& target, int32_t ox, int32_t oy,
                            const CImageTile8& source) {
  CopyAtTileOffset(target, ox, oy, source);
}

void CopyTilesAtTileOffset1(CImageTile1& target, int32_t ox, int32_t oy,
                            const CImageTile1& source) {
  CopyAtTileOffset(target, ox, oy, source);
}

}  // namespace gesk
