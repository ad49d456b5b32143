/*
 * Builds thin triangles that run from an ellipse around a centre inward, and draws them on a 32-,
 * 8- or 1-bit target. Each Draw call sets target and colour before Render, which hands the list
 * made by Walk to DrawLines. Walk takes its random values from the shared CRT state and stores the
 * advanced state back, so the same state and arguments repeat the same lines.
 */
#include "filters/ConcentLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gesk {

void CConcentLine::Draw32(CImageTile32* target, NRECT* area, double scale, double cx, double cy,
                          uint32_t colour) {
  UseTarget(target, colour);
  Render(area, scale, cx, cy);
}

void CConcentLine::Draw8(CImageTile8* target, NRECT* area, double scale, double cx, double cy,
                         uint8_t value) {
  UseTarget(target, value);
  Render(area, scale, cx, cy);
}

void CConcentLine::Draw1(CImageTile1* target, NRECT* area, double scale, double cx, double cy,
                         uint8_t bit) {
  UseTarget(target, bit);
  Render(area, scale, cx, cy);
}

void CConcentLine::Render(NRECT* area, double scale, double cx, double cy) {
  DrawLines(Walk(area, scale, cx, cy));
}

TEffectLines CConcentLine::Walk(NRECT* area, double scale, double cx, double cy) {
  TEffectLines lines;
  constexpr double kPi = std::numbers::pi;
  // The caller's rectangle is overwritten here even when the parameters are then refused.
  if (mask) *area = mask->GetContentRect();
  if (!ParamsUsable(scale, cx, cy) || !std::isfinite(aspect)) return lines;

  const double r = FarthestCorner(*area, cx, cy);
  // The offset moves the lines' centre only; the radius is still measured from (cx, cy).
  const double ccx = cx - offsetX, ccy = cy - offsetY;
  const NRECT clip = LayerClip();

  const double n = (2.0 * kPi * r / halfWidth) * density;
  if (!CountUsable(n)) return lines;
  const double step = 2.0 * kPi / n;
  double sx = 1.0, sy = 1.0;
  // Aspect 0.5 gives sy 0.75 and rr 1.25 r: the ellipse is 1.25 r wide and about 0.94 r high,
  // measured from its centre.
  if (aspect > 0) sy = 1.0 - 0.5 * aspect;
  if (aspect < 0) sx = 1.0 + 0.5 * aspect;
  const double rr = r * (1.0 + 0.5 * std::fabs(aspect));
  lines.count = static_cast<int>(n);

  CCrtGenerator random(CrtRandState());
  for (int i = 0; i < n; ++i) {
    const double angle = i * step + random.Unit() * step * spacingRandom;
    double a = 1.0;
    // Inner end as a fraction of the radius: length 0.4, lengthRandom 0.5 and a draw of 0.5 give 1
    // - 0.75 x 0.4 = 0.7.
    double b = 1.0 - (1.0 - random.Unit() * lengthRandom) * length;
    if (b > 1.0) b = 1.0;
    if (waveCount != 0)
      b -= waveAmplitude * (std::sin(waveCount * (angle - wavePhase * 2.0 * kPi)) + 1.0);
    a = std::clamp(a, 0.0, 1.0) * rr;
    b = std::clamp(b, 0.0, 1.0) * rr;
    const double c = std::cos(angle), s = std::sin(angle);
    Vector2d outer(ccx + c * a * sx, ccy + s * a * sy);
    Vector2d inner(ccx + c * b * sx, ccy + s * b * sy);
    const double w = scale * halfWidth * (1.0 + 3.0 * random.Unit() * widthRandom);
    CShape outline;
    // Tested only after the line's three draws, so a skipped line uses up as many random values as
    // a drawn one and later lines stay put. The ends are still in canvas pixels here.
    if (OutsideClip(clip, outer, inner)) continue;
    outer = {outer.x * scale, outer.y * scale};
    inner = {inner.x * scale, inner.y * scale};
    outline.SetTriangle(outer.x, outer.y, inner.x, inner.y, w);
    lines.items.push_back({i, outer, inner, w, std::move(outline)});
  }
  CrtSetRandState(random.State());
  return lines;
}

}  // namespace gesk
