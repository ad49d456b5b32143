#pragma once

#include "image/NRect.h"

namespace gesk {

// Width and height of an image.
struct TSize {
  int width = 0;
  int height = 0;
};

// A blit: w x h pixels from (sx, sy) of the source to (dx, dy) of the target.
struct TBltRect {
  int sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0;
  friend bool operator==(const TBltRect&, const TBltRect&) = default;
};

// A scaled blit: target rect (dx, dy, dw, dh) from source rect (sx, sy, sw,
// sh). rx and ry (target pixels per source pixel) are set by the clip.
struct TScaledBltRect {
  double dx = 0, dy = 0, dw = 0, dh = 0;
  double sx = 0, sy = 0, sw = 0, sh = 0;
  double rx = 0, ry = 0;
};

// Clips the blit in place against both images; true when pixels remain.
// On false the rect is left as it was.
bool ClipBlitRect(TSize source, TSize target, TBltRect& rect);

// Note the order: target size first. Clips the source rect (its size
// rounded up to whole pixels) and moves the target origin by the fraction
// of the source origin; true when a non-empty blit remains. A negative
// target size is a negative scale (rx or ry below 0), which the clip of the
// left and top edges can turn into a positive target size. Rects with a
// value that is not finite are refused.
bool ClipScaledBlitRect(TSize target, TSize source, TScaledBltRect& rect);

// Clips rect to [0, width) x [0, height); false, rect unchanged, when
// nothing of it lies inside.
bool ClipRectToSize(TSize size, NRECT& rect);

// Whether {x, y, w, h} overlaps an image of that size.
bool RectHitsImage(TSize image, int x, int y, int w, int h);

// Turns a negative width or height around (x += width, width = -width),
// then clips to [0, width) x [0, height) of the image and writes the result
// back. False when nothing remains; the values are then left normalised.
bool NormalizeClipRect(int imageWidth, int imageHeight, int& x, int& y, int& width, int& height);

// Orders the ends of the segment along its major axis (x-major when
// |x0 - x1| > |y0 - y1|; `swapped` tells whether they were exchanged) and
// clips them to the rect along that axis only. False when both ends lie on
// the same outer side of the rect.
bool ClipLineToRect(double& x0, double& y0, double& x1, double& y1, const NRECT& rect,
                    bool& swapped, bool& xMajor);

}  // namespace gesk
