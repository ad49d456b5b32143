#pragma once

// Tile-grid queries about the neighbourhood of a tile.

#include "image/ImageTile.h"

namespace gesk {

// The number of present tiles in the (2r + 1) x (2r + 1) block of cells
// centred on (col, row); cells outside the grid count as empty.
int CountTilesAround(const CImageTile32& image, int col, int row, int r);
int CountTilesAround(const CImageTile8& image, int col, int row, int r);
int CountTilesAround(const CImageTile1& image, int col, int row, int r);

// Whether any present tile lies within c cells of (col, row) in both
// directions: CountTilesAround(...) > 0.
bool HasTileNear(const CImageTile32& image, int col, int row, int c);
bool HasTileNear(const CImageTile8& image, int col, int row, int c);

// The pixel at (x, y) and true when the position lies inside the image and
// its tile is present; false (pixel 0) otherwise.
bool GetPixelIfTile(const CImageTile32& image, int x, int y, uint32_t& pixel);
bool GetPixelIfTile(const CImageTile8& image, int x, int y, uint8_t& pixel);

}  // namespace gesk
