/*
 * Blends two-tone guide lines, rectangles and circle outlines into a 32-bit image. The whole-image
 * line calls wrap the image in a target, and the clipped ones first shorten the segment; both end
 * in one helper, so the order and offset of the two tones are decided in one place. Lines and
 * rectangles are given in the frame's coordinates, while the target's within rectangle is in the
 * image's. The circle needs no target and blends its pixels directly.
 */
#include "view/OverlayDrawing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

void DrawGuideLineInto(const TOverlayTarget& t, double x0, double y0, double x1, double y1,
                       uint32_t colour1, uint32_t colour2, int opacity) {
  t.image.DrawLineWithin(x0, y0, x1, y1, colour1, opacity, t.frame, t.within);
  if (std::fabs(x1 - x0) > std::fabs(y1 - y0)) {
    t.image.DrawLineWithin(x0, y0 + 1, x1, y1 + 1, colour2, opacity, t.frame, t.within);
  } else {
    t.image.DrawLineWithin(x0 + 1, y0, x1 + 1, y1, colour2, opacity, t.frame, t.within);
  }
}

}  // namespace

void DrawGuideLine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour1,
                   uint32_t colour2, int opacity) {
  DrawGuideLineInto(WholeImageTarget(image), x0, y0, x1, y1, colour1, colour2, opacity);
}

void DrawGuideLineClipped(CImage32& image, const NRECT& clip, double x0, double y0, double x1,
                          double y1, uint32_t colour1, uint32_t colour2, int opacity) {
  DrawGuideLineClipped(WholeImageTarget(image), clip, x0, y0, x1, y1, colour1, colour2, opacity);
}

void DrawGuideLineClipped(const TOverlayTarget& target, const NRECT& clip, double x0, double y0,
                          double x1, double y1, uint32_t colour1, uint32_t colour2, int opacity) {
  if (clip.width <= 0 || clip.height <= 0) return;
  // An infinite or NaN end could make dx, dy or a ratio below NaN, and comparisons with NaN are
  // false, so the cut would not stop it.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Cut the segment to the clip rect's pixel centres' span.
  const double left = clip.x, top = clip.y;
  const double right = double(clip.x) + clip.width - 1, bottom = double(clip.y) + clip.height - 1;
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  // Each pass cuts against one edge: left, right, top, bottom. A negative p means the segment
  // enters across that edge and may raise t0; a positive p means it leaves and may lower t1. With
  // clip.x = 10, clip.width = 5 and a level line from x = 0 to 20, the left edge gives -10 / -20 =
  // 0.5 and the right 14 / 20 = 0.7, so x = 10 to 14 remains.
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: no ratio exists, and the segment is either wholly outside it or not
    // limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return;
      if (t < t1) t1 = t;
    }
  }
  DrawGuideLineInto(target, x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy, colour1,
                    colour2, opacity);
}

void BlendRectWithin(const TOverlayTarget& target, const NRECT& r, uint32_t colour, int opacity) {
  // Clipped to the frame as to an image of its size, then placed.
  NRECT inFrame, placed, drawn;
  inFrame.Intersect(r, NRECT(0, 0, target.frame.width, target.frame.height));
  placed = NRECT(inFrame.x + target.frame.x, inFrame.y + target.frame.y, inFrame.width,
                 inFrame.height);
  // Done last because within is in image coordinates, which the rectangle has only after being
  // moved by the frame's origin.
  drawn.Intersect(placed, target.within);
  if (drawn.width > 0 && drawn.height > 0)
    target.image.BlendRect(drawn.x, drawn.y, drawn.width, drawn.height, colour, opacity);
}

void DrawCircleOutline(CImage32& image, double cx, double cy, double r, uint32_t colour,
                       int opacity) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
  // Samples lie about two thirds of a pixel apart, so the outline has no gaps: r = 10 gives
  // trunc(94.2) = 94 steps. At least one step keeps the division below defined when r is 0.
  const int n = std::max(1, TruncToInt32Saturated(r * 3 * std::numbers::pi));
  const double step = 2 * std::numbers::pi / n;
  int firstX = 0, firstY = 0, lastX = 0, lastY = 0;
  double lastPx = 0, lastPy = 0;  // the first point is measured from (0, 0)
  bool lastSteep = false;
  for (int i = 0; i <= n; ++i) {
    // The half pixel puts the centre in the middle of its pixel before truncation: cx = 20 and r =
    // 10 start at 30.5, pixel 30.
    const double px = cx + 0.5 + r * std::cos(i * step), py = cy + 0.5 + r * std::sin(i * step);
    const int x = TruncToInt32Saturated(px), y = TruncToInt32Saturated(py);
    const bool steep = std::fabs(py - lastPy) > std::fabs(px - lastPx);
    if (i == 0) {
      image.BlendPixel(x, y, colour, opacity);
      firstX = x;
      firstY = y;
    } else if (x == firstX && y == firstY) {
      // The closing sample at i = n returns to the first pixel, which a second blend would make
      // stronger than the rest. The last values stay untouched here.
      continue;
    } else if (steep != lastSteep || (steep ? y != lastY : x != lastX)) {
      // Along a run of one slope a pixel is drawn only when the coordinate
      // that moves fast reached a new pixel, so no corner gets two pixels.
      image.BlendPixel(x, y, colour, opacity);
    }
    lastX = x;
    lastY = y;
    lastPx = px;
    lastPy = py;
    lastSteep = steep;
  }
}

}  // namespace gesk
