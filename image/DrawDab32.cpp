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

  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      int inside = 0;
      if (!small) {
        const int64_t fx = 32 * int64_t(x) - x32, fy = 32 * int64_t(y) - y32;
        const int64_t r2 = r32 * r32;
        for (const int64_t cyo : {fy, fy + 32}) {
          for (const int64_t cxo : {fx, fx + 32}) inside += cxo * cxo + cyo * cyo < r2;
        }
        if (inside == 0) continue;
      }
      int a = p.opacity;
      if (p.soft) {
        const int dx = std::abs(x - icx), dy = std::abs(y - icy);
        if (dx >= CBltTable::kDistanceSize || dy >= CBltTable::kDistanceSize) continue;
        const int index = table.Distance(dy, dx) >> 14;
        a = index < profileLength ? profile.get()[index] : 0;
        if (a == 0) continue;
      }
      if (p.noise) {
        if (a < GetNoisePixel(x, y)) continue;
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
          if (coverage < 128) continue;
          coverage = 255;
        }
        a = coverage * a / 255;
      }
      // A blend at opacity 0 would still give a transparent pixel the
      // colour's colour bytes; leave such pixels alone.
      if (a == 0) continue;
      if (p.fullBlend) {
        image.BlendPixel(x, y, p.color, a);
      } else {
        image.BlendPixelInside(x, y, p.color, a);
      }
    }
  }
  return true;
}

}  // namespace gesk
