#pragma once

// The square narrowing of a mask for radii up to one tile side, worked out
// one result tile at a time from the 3 x 3 tiles around it.

#include <cstdint>

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

// ErodeMask's result for 1 <= n <= 128 on a mask of positive size, the same
// bits as the row-then-column passes: tiles whose 3 x 3 block of tiles is
// full of 255 take 255 for their row pass without a look at their pixels.
// False when the progress listener asked to stop; the mask is then as it
// was.
bool ErodeMaskNear(CImageTile8& mask, int32_t n, TProgressCallback progress);

}  // namespace gesk
