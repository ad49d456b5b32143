#pragma once

// The floating pixels of a free transform drawn into a 32-bit picture: the
// source scaled by (sx, sy), turned by the angle (radians) about its centre
// and placed with that centre at (cx, cy) of the target, scan-converted as
// a textured quad. Without smoothing each target pixel shows the source
// pixel under its centre; with it 32- and 8-bit sources are sampled
// bilinearly (1-bit sources never are).

#include <cstdint>

#include "image/Image32.h"
#include "image/ImageTile.h"
#include "image/QuadPlot.h"

namespace gesk {

// Each sample blended with the plot's opacity.
void DrawFloatingTransformed32(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                               const CImageTile32& source, const TQuadPlot& plot,
                               bool smooth = false);
// The plot's colour with the sample as its alpha.
void DrawFloatingTransformed8(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CImageTile8& source, const TQuadPlot& plot,
                              bool smooth = false);
// Pyramid levels, unsmoothed.
void DrawFloatingTransformed32(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                               const CLevelTile32& source, const TQuadPlot& plot);
void DrawFloatingTransformed8(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CLevelTile8& source, const TQuadPlot& plot);
// The plot's colour, opaque for a set bit and clear otherwise.
void DrawFloatingTransformed1(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CImageTile1& source, const TQuadPlot& plot);

}  // namespace gesk
