/*
 * Turns each guide into black and white painter calls, with the twin moved across the longer
 * extent so that it runs beside the first shape instead of along it. Rectangles are made of four
 * guide lines, and polylines are first converted from floating point to pixels. Nothing is kept
 * between calls.
 */
#include "image/GuidePainter.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

// |a - b| without overflow for any two ints.
long long Span(int a, int b) { return std::llabs((long long)a - b); }

}  // namespace

void DrawGuideLine(CGuidePainter& painter, int x0, int y0, int x1, int y1) {
  painter.DrawLine(x0, y0, x1, y1, kGuideBlack);
  // Equal extents take the second branch: the diagonal (0, 0)-(5, 5) gets its white twin on the
  // right.
  if (Span(y0, y1) < Span(x0, x1))
    painter.DrawLine(x0, y0 + 1, x1, y1 + 1, kGuideWhite);
  else
    painter.DrawLine(x0 + 1, y0, x1 + 1, y1, kGuideWhite);
}

void DrawGuideRect(CGuidePainter& painter, int x, int y, int width, int height) {
  DrawGuideLine(painter, x, y, x + width, y);
  DrawGuideLine(painter, x, y + height, x + width, y + height);
  DrawGuideLine(painter, x, y, x, y + height);
  DrawGuideLine(painter, x + width, y, x + width, y + height);
}

void DrawGuideEllipse(CGuidePainter& painter, int x0, int y0, int x1, int y1) {
  painter.DrawEllipse(x0, y0, x1, y1, kGuideBlack);
  if (Span(y1, y0) < Span(x1, x0))
    painter.DrawEllipse(x0, y0 + 1, x1, y1 + 1, kGuideWhite);
  else
    painter.DrawEllipse(x0 + 1, y0, x1 + 1, y1, kGuideWhite);
}

void DrawGuidePolyline(CGuidePainter& painter, const std::vector<Vector2d>& points) {
  std::vector<TGuidePoint> pts;
  pts.reserve(points.size());
  // Adding 1 before truncating makes black round down just left of zero as well: -0.5 gives white
  // 0 and black -1, and 3.7 gives white 4 and black 3.
  for (const Vector2d& p : points)
    pts.push_back({TruncToInt32Saturated(p.x + 1.0), TruncToInt32Saturated(p.y + 1.0)});
  painter.DrawPolyline(pts, kGuideWhite);
  for (TGuidePoint& p : pts) {
    // A coordinate saturated at INT_MIN stays there, since subtracting 1 would overflow.
    p.x -= p.x == INT_MIN ? 0 : 1;
    p.y -= p.y == INT_MIN ? 0 : 1;
  }
  painter.DrawPolyline(pts, kGuideBlack);
}

}  // namespace gesk
