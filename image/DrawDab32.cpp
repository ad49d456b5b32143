#include <cmath>
#include <cstdlib>
#include <memory>

#include "image/BltTable.h"
#include "image/BrushLimits.h"
#include "image/Dab.h"
#include "image/Image32.h"
#include "image/NoisePlane.h"

namespace gesk {

namespace {

struct FreeDeleter {
  void operator()(int* p) const { std::free(p); }
};

// Centres further out than this cannot reach any image, and keep the
// fixed-point products below in range.
constexpr double kMaxDabCentre = 1 << 24;

}  // namespace

bool DrawDab32(CImage32& image, double cx, double cy, double r, const TDabParam& p) {
  if (!(r > 0) || r > GetMaxBrushRadius()) return false;
  if (!(std::fabs(cx) < kMaxDabCentre) || !(std::fabs(cy) < kMaxDabCentre)) return false;
  const int boxSide = static_cast<int>(2 * r + 2);
  NRECT box(static_cast<int>(cx - r), static_cast<int>(cy - r), boxSide, boxSide);
  if (!ClipRectToSize(image.Extent(), box)) return false;

  const bool small = r <= 3;
  const int64_t r32 = static_cast<int64_t>(32 * r);
  const int64_t x32 = static_cast<int64_t>(32 * cx);
  const int64_t y32 = static_cast<int64_t>(32 * cy);
  // Zero or negative counts and steps would never finish the sampling.
  const int n = std::max(p.samples, 1);
  const int stepX = std::max(p.stepX, 1);
  const int stepY = std::max(p.stepY, 1);
  const int64_t rs = static_cast<int64_t>(n * r);
  const int64_t xs = static_cast<int64_t>(n * cx);
  const int64_t ys = static_cast<int64_t>(n * cy);
  const int icx = static_cast<int>(cx);
  const int icy = static_cast<int>(cy);

  std::unique_ptr<int, FreeDeleter> profile;
  int profileLength = 0;
  if (p.soft) {
    profile.reset(BuildDabProfile(r, p.opacity, p.hardness));
    if (!profile) return false;
    profileLength = DabProfileLength(r);
  }
  const CBltTable& table = GetBltTable();
  const int samplesTaken = ((n + stepX - 1) / stepX) * ((n + stepY - 1) / stepY);

  // The corners of pixel (x, y) inside the circle, in 1/32 pixel.
  const int64_t r2 = r32 * r32;
  const auto corners = [&](int x, int y) {
    const int64_t fx = 32 * int64_t(x) - x32, fy = 32 * int64_t(y) - y32;
    int inside = 0;
    for (const int64_t cyo : {fy, fy + 32}) {
      for (const int64_t cxo : {fx, fx + 32}) inside += cxo * cxo + cyo * cyo < r2;
    }
    return inside;
  };
  // Paints a pixel with `inside` corners in the circle; pixels with fewer
  // than four are sub-sampled.
  const auto paint = [&](int x, int y, int inside) {
    int a = p.opacity;
    if (p.soft) {
      const int dx = std::abs(x - icx), dy = std::abs(y - icy);
      if (dx >= CBltTable::kDistanceSize || dy >= CBltTable::kDistanceSize) return;
      const int index = table.Distance(dy, dx) >> 14;
      a = index < profileLength ? profile.get()[index] : 0;
      if (a == 0) return;
    }
    if (p.noise) {
      if (a < GetNoisePixel(x, y)) return;
      a = 255;
    }
    if (inside != 4) {
      int covered = 0;
      const int64_t sy0 = n * int64_t(y) - ys, sx0 = n * int64_t(x) - xs;
      for (int oy = 0; oy < n; oy += stepY) {
        const int64_t sy = oy + sy0;
        for (int ox = 0; ox < n; ox += stepX) {
          const int64_t sx = ox + sx0;
          covered += sx * sx + sy * sy < rs * rs;
        }
      }
      int coverage = covered * 255 / samplesTaken;
      if (!p.antiAlias) {
        if (coverage < 128) return;
        coverage = 255;
      }
      a = coverage * a / 255;
    }
    // A blend at opacity 0 would still give a transparent pixel the
    // colour's colour bytes; leave such pixels alone.
    if (a == 0) return;
    if (p.fullBlend) {
      image.BlendPixel(x, y, p.color, a);
    } else {
      image.BlendPixelInside(x, y, p.color, a);
    }
  };

  const int right = box.x + box.width - 1;
  for (int y = box.y; y < box.y + box.height; ++y) {
    if (small) {  // every pixel counts as partly covered
      for (int x = box.x; x <= right; ++x) paint(x, y, 0);
      continue;
    }
    // Pixels wholly inside the circle form one run per row (the circle is
    // convex): the corners are tested only from both ends up to that run.
    int x = box.x;
    int in = 0;
    for (; x <= right && (in = corners(x, y)) != 4; ++x) {
      if (in) paint(x, y, in);
    }
    if (x > right) continue;
    int last = right;
    for (; last > x && (in = corners(last, y)) != 4; --last) {
      if (in) paint(last, y, in);
    }
    for (; x <= last; ++x) paint(x, y, 4);
  }
  return true;
}

}  // namespace gesk
