#pragma once

// Filling an image with a tile repeated from its top left: a 32-bit tile
// composited, or an 8- or 1-bit tile laid on as black ink.

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

// Every pixel (x, y) blended with tile pixel (x mod w, y mod h) at opacity 255.
void TileImage32(CImage32& target, const CImage32& tile);
// Every pixel blended with opaque black at the opacity of the tile's value.
void TileImage8AsInk(CImage32& target, const CImage8& tile);
// Opaque black where the tile's bit is set.
void TileImage1AsInk(CImage32& target, const CImage1& tile);

}  // namespace gesk
