#pragma once

// Radial (zoom) blur: every pixel is smeared along the line through a
// centre, over more pixels the farther it lies: at distance d from the
// centre, n = trunc(2 x strength x min(d / diagonal, 1)) samples on each
// side, half a pixel apart, counted and weighted as the motion blur's.

#include <cstdint>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// Strength in pixels; the centre in target pixels (it may lie outside).
void RadialBlurFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                      double strength, int32_t cx, int32_t cy);
void RadialBlurFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                     double strength, int32_t cx, int32_t cy);

// The target blurred in place from a copy of itself (std::bad_alloc when
// the copy cannot be had).
void RadialBlurTiles32(const TFilterArea* area, CImageTile32& target, double strength, int32_t cx,
                       int32_t cy);
void RadialBlurTiles8(const TFilterArea* area, CImageTile8& target, double strength, int32_t cx,
                      int32_t cy);

// One pixel's ray: n samples each side and the half-pixel step (16.16).
struct TRadialRay {
  int n = 0;
  int dx = 0, dy = 0;
};
TRadialRay RadialRayAt(double strength, double diagonal, int x, int y, int32_t cx, int32_t cy);

}  // namespace gesk
