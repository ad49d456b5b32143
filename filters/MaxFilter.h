#pragma once

#include "base/Progress.h"

namespace gesk {

class CImage8;

// Widens the non-zero areas of an 8 bpp image: every pixel becomes the largest
// value within r pixels along x, then along y (a (2r + 1)-pixel square), with
// 0 outside the image. A radius of 0 or less leaves the image as it is.
// Progress: the rows are the first half, the columns the second.
void MaxFilterImage8(CImage8& image, int r, TProgressCallback progress);

}  // namespace gesk
