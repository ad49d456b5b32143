#pragma once

#include "base/Progress.h"
#include "image/NRect.h"

namespace gesk {

class CImage32;
class CImage8;

// The Gaussian blur of filters/GaussBlur.h on plain images, with an optional
// plain mask whose pixel (x + maskOffsetX, y + maskOffsetY) weights image
// pixel (x, y) (0 outside it).
void GaussBlurImage32(CImage32& image, const NRECT& rect, double radius, const CImage8* mask,
                      int maskOffsetX, int maskOffsetY, TProgressCallback progress);
void GaussBlurImage8(CImage8& image, const NRECT& rect, double radius, const CImage8* mask,
                     int maskOffsetX, int maskOffsetY, TProgressCallback progress);

}  // namespace gesk
