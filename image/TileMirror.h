#pragma once

// Mirrors of a tiled image inside a rect of its pixels, left to right
// (column x + i goes to x + w - 1 - i) or upside down (row y + j goes to
// y + h - 1 - j). The rect may stick out of the image: what lies outside
// reads as 0 and is never written, and 0 written over a missing tile creates
// none. The whole-image forms mirror (0, 0, width, height). Progress goes to
// the ratio report after every row (or pair of rows); a mirror cannot be
// stopped half way.

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

void Mirror(CImageTile32& image, TProgressCallback progress);
void Mirror(CImageTile8& image, TProgressCallback progress);
void Mirror(CImageTile1& image, TProgressCallback progress);
void MirrorRect(CImageTile32& image, int x, int y, int w, int h, TProgressCallback progress);
void MirrorRect(CImageTile8& image, int x, int y, int w, int h, TProgressCallback progress);
void MirrorRect(CImageTile1& image, int x, int y, int w, int h, TProgressCallback progress);

void FlipVertical(CImageTile32& image, TProgressCallback progress);
void FlipVertical(CImageTile8& image, TProgressCallback progress);
void FlipVertical(CImageTile1& image, TProgressCallback progress);
void FlipVerticalRect(CImageTile32& image, int x, int y, int w, int h, TProgressCallback progress);
void FlipVerticalRect(CImageTile8& image, int x, int y, int w, int h, TProgressCallback progress);
void FlipVerticalRect(CImageTile1& image, int x, int y, int w, int h, TProgressCallback progress);

}  // namespace gesk
