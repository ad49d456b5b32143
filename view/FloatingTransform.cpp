/*
 * Draws tiles scaled, turned and moved as a textured quad. Each public function chooses how its
 * source is sampled and how a sample is plotted, and DrawQuad does the rest. PlaceSource computes
 * the four corners, ScanQuad cuts the quad into horizontal spans, and each pixel of a span is
 * sampled and plotted. Texture positions are 16.16 fixed point and advance by a constant step
 * along a span.
 */
#include "view/FloatingTransform.h"

#include <cmath>

#include "image/QuadScan.h"
#include "image/TileSampler.h"

namespace gesk {

namespace {

// The source rectangle w x h around its centre, scaled, turned and moved to
// (cx, cy), with the source corners as texture positions.
TQuadPoints PlaceSource(int w, int h, int cx, int cy, double angle, double sx, double sy) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double hw = w / 2.0, hh = h / 2.0;
  // Each row holds a corner relative to the centre, then its texture position. The corners go
  // round the rectangle in order; swapping two would make the outline cross itself.
  const double corners[4][4] = {{-hw, -hh, 0, 0},
                                {hw, -hh, double(w), 0},
                                {hw, hh, double(w), double(h)},
                                {-hw, hh, 0, double(h)}};
  TQuadPoints quad;
  for (const auto& k : corners) {
    // Scaling comes before turning, so it acts along the source's own axes; the other order would
    // skew the picture. With sx 2, sy 1 and a quarter turn, corner (50, 20) becomes (100, 20) and
    // then (-20, 100) from the centre.
    const double x = k[0] * sx, y = k[1] * sy;
    quad.Add(x * c - y * s + cx, x * s + y * c + cy, k[2], k[3]);
  }
  return quad;
}

template <class TTile, class Sample, class Plot>
void DrawQuad(CImage32& target, int cx, int cy, double angle, double sx, double sy,
              const TTile& source, bool smooth, Sample sample, Plot plot) {
  const TQuadPoints quad = PlaceSource(source.Width(), source.Height(), cx, cy, angle, sx, sy);
  ScanQuad(quad, target.Width(), target.Height(), smooth, [&](const TQuadSpan& span) {
    // HoldFixed16 is applied to the value sampled and not to these running positions, so it can't
    // disturb the steps along the span.
    int64_t u = span.u, v = span.v;
    for (int32_t x = span.x0; x < span.x1; ++x, u += span.du, v += span.dv)
      plot(x, span.y, sample(source, HoldFixed16(u), HoldFixed16(v)));
  });
}

// The pixel under a 16.16 position.
template <class TTile>
uint32_t SampleNearest(const TTile& t, int64_t u, int64_t v) {
  // The shift drops the fraction: 163840 is 2.5 in 16.16 and reads pixel 2.
  return uint32_t(t.GetPixel(int32_t(u >> 16), int32_t(v >> 16)));
}

}  // namespace

void DrawFloatingTransformed32(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                               const CImageTile32& source, const TQuadPlot& plot, bool smooth) {
  // The smooth flag goes both to the scan and to the sampler, and the two must agree.
  DrawQuad(
      target, cx, cy, angle, sx, sy, source, smooth,
      [smooth](const CImageTile32& t, int64_t u, int64_t v) {
        return smooth ? SampleTile32Bilinear(t, u, v)
                      : uint32_t(t.GetPixel(int32_t(u >> 16), int32_t(v >> 16)));
      },
      [&](int x, int y, uint32_t value) { PlotColor(target, x, y, value, plot); });
}

void DrawFloatingTransformed8(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CImageTile8& source, const TQuadPlot& plot, bool smooth) {
  DrawQuad(
      target, cx, cy, angle, sx, sy, source, smooth,
      [smooth](const CImageTile8& t, int64_t u, int64_t v) {
        return uint32_t(smooth ? SampleTile8Bilinear(t, u, v)
                               : t.GetPixel(int32_t(u >> 16), int32_t(v >> 16)));
      },
      [&](int x, int y, uint32_t value) { PlotAlpha(target, x, y, value, plot); });
}

void DrawFloatingTransformed32(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                               const CLevelTile32& source, const TQuadPlot& plot) {
  // The quad is sized by the Width and Height the level itself reports, so sx and sy are relative
  // to those.
  DrawQuad(target, cx, cy, angle, sx, sy, source, false, SampleNearest<CLevelTile32>,
           [&](int x, int y, uint32_t value) { PlotColor(target, x, y, value, plot); });
}

void DrawFloatingTransformed8(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CLevelTile8& source, const TQuadPlot& plot) {
  DrawQuad(target, cx, cy, angle, sx, sy, source, false, SampleNearest<CLevelTile8>,
           [&](int x, int y, uint32_t value) { PlotAlpha(target, x, y, value, plot); });
}

void DrawFloatingTransformed1(CImage32& target, int cx, int cy, double angle, double sx, double sy,
                              const CImageTile1& source, const TQuadPlot& plot) {
  DrawQuad(
      target, cx, cy, angle, sx, sy, source, false,
      [](const CImageTile1& t, int64_t u, int64_t v) {
        return uint32_t(SampleTile1Nearest(t, u, v));
      },
      [&](int x, int y, uint32_t value) { PlotBit(target, x, y, value, plot); });
}

}  // namespace gesk
