#pragma once

// Whether a tiled 32-bit image shows any transparency.

#include "image/ImageTile.h"

namespace gesk {

// True when some pixel of the image has an alpha below 255. Where no tile
// exists the pixels read as 0, so an image with a missing tile is always
// transparent; the image's own size bounds the test, not the tile grid.
bool CImageTile32HasTransparency(const CImageTile32& image);

}  // namespace gesk
