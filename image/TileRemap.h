#pragma once

// Quarter turns and mirrors of whole tiled images, done tile by tile: every
// present tile of the image is moved to its new place and freed, so the
// image is never copied whole and empty areas stay without tiles. A target
// tile is created only where a non-zero value lands, as if every pixel had
// been written with SetPixel. Progress goes to the step report after every
// tile row of the image as it was.

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

enum class TRemap {
  kCW90,   // the bottom-left pixel comes to the top left
  kCCW90,  // the top-right pixel comes to the top left
  k180,
  kMirrorX,  // column x goes to width - 1 - x
  kMirrorY,  // row y goes to height - 1 - y
};

void RemapTiles(CImageTile32& image, TRemap map, TProgressCallback progress);
void RemapTiles(CImageTile8& image, TRemap map, TProgressCallback progress);
void RemapTiles(CImageTile1& image, TRemap map, TProgressCallback progress);

}  // namespace gesk
