/*
 * Holds polygon edges as pointer pairs and computes where scanlines meet them. Add and CollectBand
 * leave the slope at 0, so Prepare has to run after them and before CrossX, which would otherwise
 * return the upper end's x at any height. CollectBand itself reads only the end points and works
 * on an unprepared list.
 */
#include "image/PolySides.h"

#include <algorithm>
#include <cmath>

namespace gesk {

bool CPolySides::Add(const Vector2d* p0, const Vector2d* p1) {
  sides_.push_back(TPolySide{p0, p1, 0.0, false, false});
  return true;
}

void CPolySides::Prepare() {
  for (TPolySide& s : sides_) {
    const double dx = s.p1->x - s.p0->x;
    const double dy = s.p1->y - s.p0->y;
    s.slope = dy == 0 ? 0.0 : dx / dy;
    s.steep = std::fabs(dx) > std::fabs(dy);
    s.downward = s.p1->y > s.p0->y;
  }
}

void CPolySides::CollectBand(CPolySides& target, double y, double h) const {
  const double bottom = y + h;
  for (const TPolySide& s : sides_) {
    const double lo = std::min(s.p0->y, s.p1->y);
    const double hi = std::max(s.p0->y, s.p1->y);
    if (hi >= y && lo <= bottom) target.sides_.push_back(TPolySide{s.p0, s.p1, 0.0, false, false});
  }
}

bool CPolySides::CrossX(int i, double y, double& x) const {
  const TPolySide& s = sides_[i];
  if (s.p0->y == s.p1->y) return false;
  const double e = y + kPolyCrossOffset;
  const Vector2d* top = s.p0->y > s.p1->y ? s.p1 : s.p0;
  const Vector2d* end = top == s.p0 ? s.p1 : s.p0;
  if (e < top->y || e > end->y) return false;
  // Measured from the upper end whichever way the edge runs. From (0, 0) to (10, 5) the slope is
  // 2, so y = 1.5 gives x of about 3.0025.
  x = s.slope * (e - top->y) + top->x;
  return true;
}

void InitPolyFillOptions(TPolyFillOptions& options) { options = TPolyFillOptions(); }

}  // namespace gesk
