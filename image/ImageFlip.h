#pragma once

// Mirrors of whole images: left to right (column x goes to width - 1 - x) or
// top to bottom (row y goes to height - 1 - y). Tiled images move their
// present tiles one by one, so empty areas stay without tiles; progress goes
// to the step report after every tile row. Plain images are mirrored in
// place, whole or inside a rect (clipped to the image), with the ratio report
// after every row or column. A mirror cannot be stopped half way.

#include "base/Progress.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

void FlipTileHorizontal32(CImageTile32& image, TProgressCallback progress);
void FlipTileHorizontal8(CImageTile8& image, TProgressCallback progress);
void FlipTileHorizontal1(CImageTile1& image, TProgressCallback progress);
void FlipTileVertical32(CImageTile32& image, TProgressCallback progress);
void FlipTileVertical8(CImageTile8& image, TProgressCallback progress);
void FlipTileVertical1(CImageTile1& image, TProgressCallback progress);

void FlipImageHorizontal32(CImage32& image, TProgressCallback progress);
void FlipImageHorizontal8(CImage8& image, TProgressCallback progress);
void FlipImageVertical32(CImage32& image, TProgressCallback progress);
void FlipImageVertical8(CImage8& image, TProgressCallback progress);
void FlipImageRectHorizontal32(CImage32& image, const NRECT& rect, TProgressCallback progress);
void FlipImageRectHorizontal8(CImage8& image, const NRECT& rect, TProgressCallback progress);
void FlipImageRectVertical32(CImage32& image, const NRECT& rect, TProgressCallback progress);
void FlipImageRectVertical8(CImage8& image, const NRECT& rect, TProgressCallback progress);

}  // namespace gesk
