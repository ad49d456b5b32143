#pragma once

// The colour filters of 32-bit layers: hue/saturation/value and colour
// balance, over the tiles of a filter region (filters/TileWalk.h). Under a
// mask the new colour is blended over the pixel by the mask value with the
// pixel's own alpha (BlendPixelOverOpaque), so transparent pixels are left.
// The one-pixel rules are filters/ColorPixel.h's.

#include "filters/ColorPixel.h"
#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// Without a mask every pixel of the allocated tiles is converted, also
// transparent ones (their alpha stays 0).
void FilterHSV32(const TFilterArea* area, CImageTile32& image, double hue, double saturation,
                 double value);

// Pixels with alpha 0 are left in every path.
void FilterBalance32(const TFilterArea* area, CImageTile32& image, const TBalanceParams& params);

}  // namespace gesk
