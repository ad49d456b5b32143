#include "filters/DrawDab1.h"

#include <algorithm>
#include <cstdint>

#include "image/BrushLimits.h"
#include "image/Image1.h"

namespace gesk {

namespace {

// Corner distances are compared in 1/32-pixel fixed point.
constexpr int kFix = 32;

bool InsideFixed(int64_t px, int64_t py, int64_t cx, int64_t cy, int64_t r) {
  const int64_t dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy < r * r;
}

}  // namespace

void DrawDab1(CImage1& image, double cx, double cy, double r, int ink, int samples) {
  if (!(r > 0.0) || r > GetMaxBrushRadius()) return;
  const int m = std::clamp(samples, 1, 256);
  const int bx = static_cast<int>(cx - r);
  const int by = static_cast<int>(cy - r);
  const int side = static_cast<int>(2.0 * r + 2.0);
  const int x0 = std::max(bx, 0), y0 = std::max(by, 0);
  const int x1 = std::min(bx + side, image.Width()), y1 = std::min(by + side, image.Height());
  if (x0 >= x1 || y0 >= y1) return;

  const int64_t R = static_cast<int64_t>(r * kFix);
  const int64_t fcx = static_cast<int64_t>(cx * kFix), fcy = static_cast<int64_t>(cy * kFix);
  const int64_t inner = R - 2 * kFix;  // corners closer than r - 2 ink the pixel whole
  const bool sampleAll = r <= 3.0;
  const int64_t sR = static_cast<int64_t>(r * m);
  const int64_t scx = static_cast<int64_t>(cx * m), scy = static_cast<int64_t>(cy * m);
  const int threshold = 128;

  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!sampleAll) {
        if (r > 2.0 && InsideFixed(int64_t{x} * kFix, int64_t{y} * kFix, fcx, fcy, inner)) {
          image.SetBit(x, y, ink);
          continue;
        }
        int corners = 0;
        for (int k = 0; k < 4; ++k) {
          corners +=
              InsideFixed(int64_t{x + (k & 1)} * kFix, int64_t{y + (k >> 1)} * kFix, fcx, fcy, R);
        }
        if (corners == 0) continue;
        if (corners == 4) {
          image.SetBit(x, y, ink);
          continue;
        }
      }
      int inside = 0;
      for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) {
          inside += InsideFixed(int64_t{x} * m + i, int64_t{y} * m + j, scx, scy, sR);
        }
      }
      if (inside * 255 / (m * m) >= threshold) image.SetBit(x, y, ink);
    }
  }
}

}  // namespace gesk
