#include <cstdlib>
#include <memory>

#include "image/BltTable.h"
#include "image/Dab.h"
#include "image/DabGeometry.h"
#include "image/Image32.h"
#include "image/NoisePlane.h"

namespace gesk {

namespace {

struct FreeDeleter {
  void operator()(int* p) const { std::free(p); }
};

}  // namespace

bool DrawDab32(CImage32& image, double cx, double cy, double r, const TDabParam& p) {
  CDabGeometry dab;
  if (!dab.Plan(image.Extent(), cx, cy, r, p.samples, p.stepX, p.stepY)) return false;
  const NRECT& box = dab.Box();
  const int icx = dab.CentreX();
  const int icy = dab.CentreY();

  std::unique_ptr<int, FreeDeleter> profile;
  int profileLength = 0;
  if (p.soft) {
    profile.reset(BuildDabProfile(r, p.opacity, p.hardness));
    if (!profile) return false;
    profileLength = DabProfileLength(r);
  }
  const CBltTable& table = GetBltTable();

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
      int coverage = dab.Coverage(x, y);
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
    if (dab.Small()) {  // every pixel counts as partly covered
      for (int x = box.x; x <= right; ++x) paint(x, y, 0);
      continue;
    }
    // Pixels wholly inside the circle form one run per row (the circle is
    // convex): the corners are tested only from both ends up to that run.
    int x = box.x;
    int in = 0;
    for (; x <= right && (in = dab.Corners(x, y)) != 4; ++x) {
      if (in) paint(x, y, in);
    }
    if (x > right) continue;
    int last = right;
    for (; last > x && (in = dab.Corners(last, y)) != 4; --last) {
      if (in) paint(last, y, in);
    }
    for (; x <= last; ++x) paint(x, y, 4);
  }
  return true;
}

}  // namespace gesk
