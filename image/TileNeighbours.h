#pragma once

// Tile-grid queries about the neighbourhood of a tile.

#include "image/ImageTile.h"

namespace gesk {

// The number of present tiles in the (2r + 1) x (2r + 1) block of cells
// centred on (col, row); cells outside the grid count as empty.
int CountTilesAround(const CImageTile32& image, int col, int row, int r);
int CountTilesAround(const CImageTile8& image, int col, int row, int r);
int CountTilesAround(const CImageTile1& image, int col, int row, int r);

}  // namespace gesk
