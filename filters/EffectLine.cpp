/*
 * Checks a line generator's parameters, supplies the geometry for its walk and draws the lines it
 * collected. DrawLines passes each item to DrawOutline, which reads targets, colours and drawing
 * mode from the record. Neither validates or clips, so the parameter and clip tests have to run
 * before the items are collected.
 */
#include "filters/EffectLine.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "image/PolySides.h"
#include "image/TileLines.h"
#include "image/TilePolyFill.h"

namespace gesk {

bool CEffectLine::ParamsUsable(double scale, double cx, double cy) const {
  if (!std::isfinite(halfWidth) || !(halfWidth > 0)) return false;
  if (!std::isfinite(density) || !(density > 0)) return false;
  if (!std::isfinite(scale) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
  for (double v : {length, lengthRandom, spacingRandom, widthRandom, waveAmplitude, wavePhase})
    if (!std::isfinite(v)) return false;
  return true;
}

bool CEffectLine::CountUsable(double n) {
  // The progress count and the loop index are ints.
  return std::isfinite(n) && n < double(INT_MAX);
}

bool CEffectLine::OutsideClip(const NRECT& clip, const Vector2d& a, const Vector2d& b) {
  if (clip.IsEmpty()) return false;
  // Widening to double before adding keeps the far edge from overflowing int.
  const double l = clip.x, r = double(clip.x) + clip.width;
  const double t = clip.y, btm = double(clip.y) + clip.height;
  // Strict comparisons keep a line lying on an edge. One that misses only a corner is kept too:
  // for a clip from 0 to 100, (-10, 5) to (5, -10) shares no side.
  return (a.x < l && b.x < l) || (a.x > r && b.x > r) || (a.y < t && b.y < t) ||
         (a.y > btm && b.y > btm);
}

double CEffectLine::FarthestCorner(const NRECT& area, double cx, double cy) {
  const double x0 = area.x, y0 = area.y;
  const double x1 = x0 + area.width, y1 = y0 + area.height;
  double r = 0.0;
  for (const Vector2d& c : {Vector2d(x0, y0), Vector2d(x1, y0), Vector2d(x0, y1), Vector2d(x1, y1)})
    r = std::max(r, std::hypot(c.x - cx, c.y - cy));
  return r;
}

NRECT CEffectLine::LayerClip() const {
  NRECT clip = clipRect;
  // An empty rectangle means no clipping, so it is returned unmoved.
  if (!clip.IsEmpty()) {
    clip.x -= offsetX;
    clip.y -= offsetY;
  }
  return clip;
}

void CEffectLine::DrawOutline(const CShape& outline, const Vector2d& a, const Vector2d& b) const {
  TPolyFillOptions options;
  InitPolyFillOptions(options);
  options.fractionalEnds = antiAlias;
  options.superSample = antiAlias;
  const TPolygon& points = outline.GetPoints();
  if (fastMode) {
    // Truncation goes toward zero, so -0.5 and 0.5 both become 0; the 1-bit call below takes the
    // untruncated ends.
    const double ax = std::trunc(a.x), ay = std::trunc(a.y);
    const double bx = std::trunc(b.x), by = std::trunc(b.y);
    if (target32) DrawLineAA(*target32, ax, ay, 255, bx, by, 255, colour32);
    if (target8) DrawLineAA(*target8, ax, ay, 255, bx, by, 255, value8);
    if (target1) DrawLine(*target1, a.x, a.y, b.x, b.y, bit1, 255);
    return;
  }
  if (target32) FillPolygon(*target32, points, colour32, 255, options);
  if (target8) FillPolygon(*target8, points, value8, 255, options);
  if (target1) FillPolygon(*target1, points, bit1, 255, options);
}

void CEffectLine::DrawLines(const TEffectLines& lines) const {
  for (const TEffectLineItem& line : lines.items) {
    DrawOutline(line.outline, line.a, line.b);
    // The index and count come from the generator's loop, so clipped lines still advance the
    // progress.
    ReportProgressSteps(progress, line.index, lines.count);
  }
}

}  // namespace gesk
