#pragma once

// A plain restatement of the non-zero winding scan fill for the
// differential tests: every edge at every scanline, no bands, no row
// buffer. The span and pixel writers are the tiled images' own, which the
// fill is built on.

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/TilePolyFill.h"
#include "image/Vector2.h"

namespace gesk::polyref {

struct Crossing {
  double x;
  int dir;
};

// Crossings of every edge with the scanline y (moved down by the usual
// 0.00123456789), in edge order; false at the 256th.
inline bool Crossings(const std::vector<std::vector<Vector2d>>& paths, int height, double y,
                      std::vector<Crossing>& out) {
  out.clear();
  const double e = y + 0.00123456789;
  for (const auto& p : paths) {
    const size_t n = p.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      const Vector2d& a = p[i];
      const Vector2d& b = p[(i + 1) % n];
      if ((a.y < 0 && b.y < 0) || (a.y > height && b.y > height)) continue;
      if (a.y == b.y) continue;
      const Vector2d& t = a.y < b.y ? a : b;
      const Vector2d& u = a.y < b.y ? b : a;
      if (e < t.y || e > u.y) continue;
      const double slope = (b.x - a.x) / (b.y - a.y);
      const double x = slope * (e - t.y) + t.x;
      if (x != x) continue;
      if (out.size() == 255) return false;
      out.push_back({x, b.y > a.y ? 1 : -1});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
  return true;
}

// Spans where the running winding is not 0; a span starting exactly where
// the previous one ended starts at its whole pixel.
template <class SpanFn>
void NonZeroSpans(const std::vector<Crossing>& c, SpanFn&& span) {
  int winding = 0;
  double lastEnd = -999.9;
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    winding += c[k].dir;
    if (winding == 0) continue;
    double x0 = c[k].x;
    const double x1 = c[k + 1].x;
    if (x0 == x1) continue;
    if (x0 == lastEnd) x0 = std::trunc(x0);
    span(x0, x1);
    lastEnd = x1;
  }
}

// The fill. span(y, x0, x1) draws a span clipped to [0, width] in the
// single-row mode (whole-pixel or fractional ends are the caller's);
// pixel(x, y, g) takes the mean of the four sub-rows where it is not 0.
// evenOnly: single rows with an odd number of crossings are left out.
template <class SpanFn, class PixelFn>
bool FillNonZero(const std::vector<std::vector<Vector2d>>& paths, int width, int height,
                 bool subRows, bool fractionalEnds, int opacity, bool evenOnly, SpanFn&& span,
                 PixelFn&& pixel) {
  bool any = false;
  double lo = 0, hi = 0;
  for (const auto& p : paths) {
    if (p.size() < 3) continue;
    for (const auto& v : p) {
      if (!any) lo = hi = v.y;
      lo = std::min(lo, v.y), hi = std::max(hi, v.y);
      any = true;
    }
  }
  if (!any) return false;
  const int top = std::max(int(lo), 0), bottom = std::min(int(hi), height - 1);
  if (top > bottom) return false;
  std::vector<Crossing> c;
  for (int y = top - 1; y <= bottom + 1; ++y) {
    if (!subRows) {
      if (!Crossings(paths, height, y, c)) return false;
      if (c.empty() || (evenOnly && (c.size() & 1))) continue;
      NonZeroSpans(c, [&](double x0, double x1) {
        x0 = std::max(x0, 0.0), x1 = std::min(x1, double(width));
        if (x0 < x1) span(y, x0, x1);  // nothing of a span outside the image
      });
      continue;
    }
    CImage8 cover(width, 4);
    cover.Fill(0);
    int left = 1 << 30, right = -(1 << 30);
    for (int i = 0; i < 4; ++i) {
      if (!Crossings(paths, height, y + 0.125 + 0.25 * i, c)) return false;
      NonZeroSpans(c, [&](double x0, double x1) {
        left = std::min(left, int(x0));
        right = std::max(right, int(x1));
        if (fractionalEnds) {
          cover.DrawHSpan(x0, x1, i, uint8_t(opacity), 255);
        } else {
          int a = int(x0 + 0.5), b = int(x1 + 0.5);
          if (b > a) --b;
          left = std::min(left, std::min(a, b));
          right = std::max(right, std::max(a, b));
          cover.LerpHSpan(a, b, i, uint8_t(opacity), 255);
        }
      });
    }
    for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
      int sum = 0;
      for (int i = 0; i < 4; ++i) sum += cover.GetPixel(x, i);
      if (sum / 4) pixel(x, y, sum / 4);
    }
  }
  return true;
}

// The 8-bit non-zero fill on a tiled image: spans and pixels move toward
// the value.
inline bool FillNonZero8(CImageTile8& image, const std::vector<std::vector<Vector2d>>& paths,
                         uint8_t value, int opacity, bool subRows, bool fractionalEnds) {
  return FillNonZero(
      paths, image.Width(), image.Height(), subRows, fractionalEnds, opacity, false,
      [&](int y, double x0, double x1) {
        if (fractionalEnds) {
          DrawHSpan(image, x0, x1, y, value, opacity);
        } else {
          int a = int(x0 + 0.5), b = int(x1 + 0.5);
          if (b > a) --b;
          LerpHSpan(image, a, b, y, value, opacity);
        }
      },
      [&](int x, int y, int g) { LerpPixel(image, x, y, value, g); });
}

}  // namespace gesk::polyref
