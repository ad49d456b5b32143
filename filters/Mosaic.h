#pragma once

// The mosaic filter: the region covered by cells of one mean colour, the
// cells aligned to multiples of the cell size in the target's pixels.

#include <cstdint>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// Cells of cellW x cellH from the one holding the region's top left corner
// until one cell past its right and bottom edges. A cell's colour is the
// alpha-weighted mean of the source pixels under it (alpha: the plain mean),
// positions left of or above the image counting as transparent, positions
// right of or below it not counting. Without a mask every pixel of a cell
// takes that colour. With one, edge mode 1 replaces every cell whose mean
// mask value is not 0 and keeps the others; edge mode 0 blends each pixel
// by its own mask value, (s C + (255 - s) P) / 255 per channel with the
// source pixel P. The source is a copy of the target, so every mean is
// taken from unchanged pixels. Cells of less than 1 pixel do nothing.
void MosaicTiles32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                   int cellW, int cellH, int edgeMode);
// The same for 8-bit values: a cell's value is the plain mean of the
// values read. A cell with no position inside the image is left out.
void MosaicTiles8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                  int cellW, int cellH, int edgeMode);

}  // namespace gesk
