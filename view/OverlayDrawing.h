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

// Where overlays go: into an image as into one of frame's size whose pixel
// (0, 0) is the image's (frame.x, frame.y), only the pixels inside `within`
// (the image's) drawn. What is drawn into parts of a frame so, one part
// after another, is what one drawing into the whole frame draws there.
struct TOverlayTarget {
  CImage32& image;
  NRECT frame;
  NRECT within;
};
// The whole image as its own frame.
inline TOverlayTarget WholeImageTarget(CImage32& image) {
  const NRECT all(0, 0, image.Width(), image.Height());
  return {image, all, all};
}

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
// The same into a target, clip in the frame's places.
void DrawGuideLineClipped(const TOverlayTarget& target, const NRECT& clip, double x0, double y0,
                          double x1, double y1, uint32_t colour1, uint32_t colour2, int opacity);
// A rect of the frame blended over the target.
void BlendRectWithin(const TOverlayTarget& target, const NRECT& r, uint32_t colour, int opacity);

// A circle of radius r about the pixel (cx, cy), one pixel thick: points
// every 2 pi / trunc(3 pi r) radians, each pixel blended once and no
// L-shaped corner doubled where the outline turns.
void DrawCircleOutline(CImage32& image, double cx, double cy, double r, uint32_t colour,
                       int opacity);

}  // namespace gesk
