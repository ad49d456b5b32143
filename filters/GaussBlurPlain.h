#pragma once

#include <cstdint>

#include "filters/GaussPasses.h"

namespace gesk {

// A plain pixel plane: rows of `stride` pixels, top row first.
template <class P>
struct TPlaneRef {
  P* px = nullptr;
  int width = 0, height = 0, stride = 0;
};

// A selection mask over plain memory; the weight of image pixel (x, y) is the
// mask's value at (x + offsetX, y + offsetY), 0 outside the mask.
struct TMaskRef {
  const uint8_t* px = nullptr;
  int width = 0, height = 0, stride = 0;
  int offsetX = 0, offsetY = 0;
};

// Blurs the rectangle (rx, ry, rw, rh) of a plain plane in place, clipped to
// the plane. mask may be null (no selection: full strength everywhere).
void GaussBlurPlane32(const TPlaneRef<uint32_t>& image, int rx, int ry, int rw, int rh,
                      double sigma, const TMaskRef* mask, const TGaussProgress& progress);
void GaussBlurPlane8(const TPlaneRef<uint8_t>& image, int rx, int ry, int rw, int rh, double sigma,
                     const TMaskRef* mask, const TGaussProgress& progress);

// The same blur by its two passes alone, one line at a time, never in the one
// sweep down the rows (GaussBands.h) that serves unmasked narrow kernels:
// tests hold the sweep to it.
void GaussBlurPlanePasses32(const TPlaneRef<uint32_t>& image, int rx, int ry, int rw, int rh,
                            double sigma, const TMaskRef* mask, const TGaussProgress& progress);
void GaussBlurPlanePasses8(const TPlaneRef<uint8_t>& image, int rx, int ry, int rw, int rh,
                           double sigma, const TMaskRef* mask, const TGaussProgress& progress);

}  // namespace gesk
