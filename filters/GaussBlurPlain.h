#pragma once

#include <cstdint>

#include "filters/GaussPasses.h"
#include "filters/PlaneRef.h"

namespace gesk {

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
