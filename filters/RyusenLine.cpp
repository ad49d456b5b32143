/*
 * Lays out parallel lines at one angle around the centre of an area and draws them on 32-, 8- or
 * 1-bit tiles. Each draw call binds its target and colour first, then Walk builds the list of
 * lines and DrawLines receives it. Unusable parameters give an empty list and leave the random
 * state as it was.
 */
#include "filters/RyusenLine.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gesk {

void CRyusenLine::Draw32(CImageTile32* target, NRECT* area, double scale, uint32_t colour) {
  UseTarget(target, colour);
  Render(area, scale);
}

void CRyusenLine::Draw8(CImageTile8* target, NRECT* area, double scale, uint8_t value) {
  UseTarget(target, value);
  Render(area, scale);
}

void CRyusenLine::Draw1(CImageTile1* target, NRECT* area, double scale, uint8_t bit) {
  UseTarget(target, bit);
  Render(area, scale);
}

void CRyusenLine::Render(NRECT* area, double scale) { DrawLines(Walk(area, scale)); }

TEffectLines CRyusenLine::Walk(NRECT* area, double scale) {
  TEffectLines lines;
  // With a mask the caller's rect is overwritten, so the caller sees the area really used.
  if (mask) *area = mask->GetContentRect();
  const int cx = area->x + area->width / 2, cy = area->y + area->height / 2;
  if (!ParamsUsable(scale, cx, cy) || !std::isfinite(angle)) return lines;

  const double r = FarthestCorner(*area, cx, cy);
  const double d = 2.0 * r;
  const double ccx = double(cx) - offsetX, ccy = double(cy) - offsetY;
  NRECT clip = LayerClip();

  const double n = (d / halfWidth) * density;
  if (!CountUsable(n)) return lines;
  // With d = 1000, halfWidth 2 and density 0.5, n is 250 and the spacing 4.
  const double spacing = d / n;
  // An empty clip is not grown, as the margin would make it non-empty.
  if (!clip.IsEmpty()) {
    // Jitter moves a line by up to twice the spacing.
    const double grow = std::trunc(2.0 * spacing);
    // Also rejects NaN, and keeps 2 * g within an int.
    if (!(std::fabs(grow) < double(INT_MAX / 4))) return lines;
    const int g = static_cast<int>(grow);
    clip.Set(clip.x - g, clip.y - g, clip.width + 2 * g, clip.height + 2 * g);
  }
  lines.count = static_cast<int>(n);

  CCrtGenerator random(CrtRandState());
  for (int i = 0; i < n; ++i) {
    const double len = (1.0 - random.Unit() * lengthRandom) * length;
    Vector2d p(-r, -r + i * spacing);
    Vector2d q(p.x + d * len, p.y);
    const double jitter = spacingRandom * random.Unit() * spacing * 2.0;
    p.y += jitter;
    q.y += jitter;
    p.Rotate(angle);
    q.Rotate(angle);
    Vector2d a(ccx + p.x, ccy + p.y), b(ccx + q.x, ccy + q.y);
    const double w = scale * halfWidth * (1.0 + 3.0 * random.Unit() * widthRandom);
    CShape outline;
    // Skipped only after all three draws, so clipping one line does not change the random values
    // of the next. The test comes before scaling because the clip is in unscaled coordinates.
    if (OutsideClip(clip, a, b)) continue;
    a = {a.x * scale, a.y * scale};
    b = {b.x * scale, b.y * scale};
    if (taper)
      outline.SetTriangle(a.x, a.y, b.x, b.y, w);
    else
      outline.SetLineQuad(a.x, a.y, w, b.x, b.y, w);
    lines.items.push_back({i, a, b, w, std::move(outline)});
  }
  CrtSetRandState(random.State());
  return lines;
}

}  // namespace gesk
