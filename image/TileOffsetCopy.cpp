#include "image/TileOffsetCopy.h"

namespace gesk {

namespace {

template <class TTile>
void CopyAtTileOffset(TTile& target, int32_t ox, int32_t oy, const TTile& source) {
  target.FreeAllTiles();
  const int32_t dc = ox / 128, dr = oy / 128;
  for (int32_t r = 0; r < source.TileRows(); ++r) {
    const int32_t row = r + dr;
    if (row < 0 || row >= target.TileRows()) continue;
    for (int32_t c = 0; c < source.TileCols(); ++c) {
      const int32_t col = c + dc;
      if (col < 0 || col >= target.TileCols()) continue;
      const auto* tile = source.GetTile(c, r);
      if (!tile) continue;
      if (auto* copy = target.GetOrCreateTile(col, row)) copy->CopyFrom(*tile);
    }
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
