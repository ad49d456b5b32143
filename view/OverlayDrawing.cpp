#include "view/OverlayDrawing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "image/NumericHelpers.h"

namespace gesk {

void DrawGuideLine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour1,
                   uint32_t colour2, int opacity) {
  image.DrawLine(x0, y0, x1, y1, colour1, opacity);
  if (std::fabs(x1 - x0) > std::fabs(y1 - y0)) {
    image.DrawLine(x0, y0 + 1, x1, y1 + 1, colour2, opacity);
  } else {
    image.DrawLine(x0 + 1, y0, x1 + 1, y1, colour2, opacity);
  }
}

void DrawGuideLineClipped(CImage32& image, const NRECT& clip, double x0, double y0, double x1,
                          double y1, uint32_t colour1, uint32_t colour2, int opacity) {
  if (clip.width <= 0 || clip.height <= 0) return;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // Cut the segment to the clip rect's pixel centres' span.
  const double left = clip.x, top = clip.y;
  const double right = double(clip.x) + clip.width - 1, bottom = double(clip.y) + clip.height - 1;
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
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
  DrawGuideLine(image, x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy, colour1, colour2,
                opacity);
}

void DrawCircleOutline(CImage32& image, double cx, double cy, double r, uint32_t colour,
                       int opacity) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
  const int n = std::max(1, TruncToInt32Saturated(r * 3 * std::numbers::pi));
  const double step = 2 * std::numbers::pi / n;
  int firstX = 0, firstY = 0, lastX = 0, lastY = 0;
  double lastPx = 0, lastPy = 0;  // the first point is measured from (0, 0)
  bool lastSteep = false;
  for (int i = 0; i <= n; ++i) {
    const double px = cx + 0.5 + r * std::cos(i * step), py = cy + 0.5 + r * std::sin(i * step);
    const int x = TruncToInt32Saturated(px), y = TruncToInt32Saturated(py);
    const bool steep = std::fabs(py - lastPy) > std::fabs(px - lastPx);
    if (i == 0) {
      image.BlendPixel(x, y, colour, opacity);
      firstX = x;
      firstY = y;
    } else if (x == firstX && y == firstY) {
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
