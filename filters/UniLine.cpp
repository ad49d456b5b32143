/*
 * Lays out spikes around an ellipse and draws them. The Draw methods set target and colour first,
 * then Render draws what Walk returns. Walk does the geometry in unscaled units and applies the
 * scale last. It also writes outside its result: with a mask it replaces the caller's area, and it
 * moves the C random state on.
 */
#include "filters/UniLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gesk {

void CUniLine::Draw32(CImageTile32* target, NRECT* area, double scale, double cx, double cy,
                      uint32_t colour) {
  UseTarget(target, colour);
  Render(area, scale, cx, cy);
}

void CUniLine::Draw8(CImageTile8* target, NRECT* area, double scale, double cx, double cy,
                     uint8_t value) {
  UseTarget(target, value);
  Render(area, scale, cx, cy);
}

void CUniLine::Draw1(CImageTile1* target, NRECT* area, double scale, double cx, double cy,
                     uint8_t bit) {
  UseTarget(target, bit);
  Render(area, scale, cx, cy);
}

void CUniLine::Render(NRECT* area, double scale, double cx, double cy) {
  DrawLines(Walk(area, scale, cx, cy));
}

TEffectLines CUniLine::Walk(NRECT* area, double scale, double cx, double cy) {
  TEffectLines lines;
  constexpr double kPi = std::numbers::pi;
  if (mask) *area = mask->GetContentRect();
  if (!ParamsUsable(scale, cx, cy)) return lines;
  if (!std::isfinite(taperCentre) || !std::isfinite(offsetRandom)) return lines;

  const double ccx = cx - offsetX, ccy = cy - offsetY;
  const NRECT clip = LayerClip();
  const double hx = area->width / 2, hy = area->height / 2;
  const double r = (hx == 0 && hy == 0) ? 0.0 : std::sqrt(hx * hx + hy * hy);

  // Circumference over halfWidth, times density: r = 100, halfWidth = 2 and density = 1 give n =
  // 314.16, so count is 314 and step 0.02 radians. The loop compares with the fractional n, so i
  // runs from 0 to 314.
  const double n = (2.0 * kPi * r / halfWidth) * density;
  if (!CountUsable(n)) return lines;
  const double step = 2.0 * kPi / n;
  lines.count = static_cast<int>(n);

  CCrtGenerator random(CrtRandState());
  for (int i = 0; i < n; ++i) {
    const double angle = i * step + random.Unit() * step * spacingRandom;
    const double len = (1.0 - random.Unit() * lengthRandom) * length;
    // Centres the shortened line in the full length, then shifts it inward. With length 0.5, len
    // 0.3 and no shift, m is 0.1 and the line runs from 0.9 to 0.6 of the radius.
    const double m = (length - len) * 0.5 + offsetRandom * random.Unit();
    double a = 1.0 - m, b = 1.0 - len - m;
    if (waveCount != 0) {
      const double s = std::sin(waveCount * (angle - wavePhase * 2.0 * kPi));
      a -= waveAmplitude * (s + 1.0);
      b -= waveAmplitude * (s + 1.0);
    }
    a = std::clamp(a, 0.0, 1.0);
    b = std::clamp(b, 0.0, 1.0);
    const double c = std::cos(angle), s = std::sin(angle);
    Vector2d outer(ccx + hx * a * c, ccy + hy * a * s);
    Vector2d inner(ccx + hx * b * c, ccy + hy * b * s);
    const double w = scale * halfWidth * (1.0 + 3.0 * random.Unit() * widthRandom);
    CShape outline;
    // Tested after the line's fourth random draw, so a clipped line uses up as many numbers as a
    // drawn one and the others keep their shape.
    if (OutsideClip(clip, outer, inner)) continue;
    outer = {outer.x * scale, outer.y * scale};
    inner = {inner.x * scale, inner.y * scale};
    if (innerTaper && !outerTaper)
      outline.SetTriangle(outer.x, outer.y, inner.x, inner.y, w);
    else if (outerTaper && !innerTaper)
      outline.SetTriangle(inner.x, inner.y, outer.x, outer.y, w);
    else if (!outerTaper)
      outline.SetLineQuad(outer.x, outer.y, w, inner.x, inner.y, w);
    else
      outline.SetKite(outer.x, outer.y, inner.x, inner.y, w, taperCentre);
    lines.items.push_back({i, outer, inner, w, std::move(outline)});
  }
  CrtSetRandState(random.State());
  return lines;
}

}  // namespace gesk
