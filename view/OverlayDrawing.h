#pragma once

// Drawing helpers of the canvas view's overlays, into its 32-bit images:
// two-tone guide lines and circle outlines. (The guides drawn straight onto
// a window are CGuidePainter's, in image/GuidePainter.h.)

#include <cstdint>

#include "image/Image32.h"
#include "image/NRect.h"

namespace gesk {

// The colours of the view's overlays.
inline constexpr uint32_t kOverlayRed = 0xFFFF0000;
inline constexpr uint32_t kOverlayWhite = 0xFFFFFFFF;
inline constexpr uint32_t kOverlayBlack = 0xFF000000;
inline constexpr uint32_t kOverlayBlue = 0xFF0000FF;

// A one-pixel line in colour 1, then its twin in colour 2 one pixel further
// along the minor axis (below a line more horizontal than vertical, right
// of any other), both blended at the opacity: it reads on light and dark
// pictures alike.
void DrawGuideLine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour1,
                   uint32_t colour2, int opacity);
// The same after cutting the segment to the clip rect; nothing when it
// misses the rect.
void DrawGuideLineClipped(CImage32& image, const NRECT& clip, double x0, double y0, double x1,
                          double y1, uint32_t colour1, uint32_t colour2, int opacity);

// A circle of radius r about the pixel (cx, cy), one pixel thick: points
// every 2 pi / trunc(3 pi r) radians, each pixel blended once and no
// L-shaped corner doubled where the outline turns.
void DrawCircleOutline(CImage32& image, double cx, double cy, double r, uint32_t colour,
                       int opacity);

}  // namespace gesk
