#pragma once

#include <cstdint>

#include "base/Progress.h"
#include "image/NRect.h"

namespace gesk {

class CImage8;
class CImage32;

// The area (0, 0, width, height) of the image.
NRECT GetRect(const CImage32& image);

// A one-pixel frame along the image's edge.
void DrawBorder(CImage32& image, uint32_t color, int opacity);

// Two-point gradient over clip (intersected with the image when insideOnly
// is set). shape: 0 linear along (x0, y0)-(x1, y1), 1 radial around
// (x0, y0) with the axis length as radius, 2 radial reversed. repeat: 0
// clamp, 1 wrap, 2 mirror. colourMode 0 blends colour0 toward colour1,
// 1 fades colour0 out. A mask scales the opacity by its value at
// (x + maskDx, y + maskDy); insideOnly changes only pixels that are not
// transparent. alpha0 and alpha1 are not used. False for coincident points
// or when the progress listener asks to stop (rows done so far stay).
bool RenderGradientImage32(CImage32& image, const CImage8* mask, const NRECT& clip, int x0, int y0,
                           uint32_t colour0, int alpha0, int x1, int y1, uint32_t colour1,
                           int alpha1, int maskDx, int maskDy, int shape, int repeat,
                           int colourMode, bool insideOnly, TProgressCallback progress);
bool DrawGradientImage32(CImage32& image, const NRECT& clip, int x0, int y0, uint32_t colour0,
                         int x1, int y1, uint32_t colour1, int shape, int repeat, int colourMode);

}  // namespace gesk
