#pragma once

// Copies of a layer's tiles into a canvas-sized tiled image, each whole tile
// moved by the layer offset divided by the tile side (truncated toward zero).

#include <cstdint>

#include "image/ImageTile.h"

namespace gesk {

// Every tile of the target is freed first (its grid is kept); each tile of
// the source then lands at column ox / 128 + j, row oy / 128 + i. Tiles that
// fall outside the target's grid are dropped.
void CopyTilesAtTileOffset32(CImageTile32& target, int32_t ox, int32_t oy,
                             const CImageTile32& source);
void CopyTilesAtTileOffset8(CImageTile8& target, int32_t ox, int32_t oy, const CImageTile8& source);
void CopyTilesAtTileOffset1(CImageTile1& target, int32_t ox, int32_t oy, const CImageTile1& source);

}  // namespace gesk
