#pragma once

// Square widening and narrowing of 1-bit layers: every set pixel grows into
// the (2n + 1) x (2n + 1) square around it, or a pixel stays set only when
// that whole square is set. Pixels outside the image count as clear. n
// beyond the image's larger side works as that side; n <= 0 changes
// nothing. Both run as one pass along rows and one down columns, 64 pixels
// to a word, and skip the tile rows and columns that hold nothing. False
// when the progress listener asked to stop; the image is then as it was.

#include <cstdint>

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

bool DilateMask1(CImageTile1& image, int32_t n, TProgressCallback progress);
bool ErodeMask1(CImageTile1& image, int32_t n, TProgressCallback progress);

// True when every tile of the (2r + 1) x (2r + 1) block of tile positions
// centred on (col, row) exists and holds only the bit; positions outside
// the grid count as missing. (The count of present tiles in such a block
// is CountTilesAround, image/TileNeighbours.h.)
bool AllTilesFullAround1(const CImageTile1& image, int32_t col, int32_t row, int32_t r, int bit);

}  // namespace gesk
