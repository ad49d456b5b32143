#include "image/PolySides.h"

#include <algorithm>
#include <cmath>

#include "image/PolyScan.h"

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
  x = s.slope * (e - top->y) + top->x;
  return true;
}

void InitPolyFillOptions(TPolyFillOptions& options) { options = TPolyFillOptions(); }

bool PointInPolygon(const std::vector<Vector2d>& points, int x, int y) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;
  CPolySides edges;
  for (int i = 0; i < n; ++i) edges.Add(&points[i], &points[(i + 1) % n]);
  edges.Prepare();
  TScanCrossings c;
  if (!CollectCrossings(edges, y, c) || c.count == 0 || (c.count & 1)) return false;
  SortCrossings(c);
  for (int k = 0; k + 1 < c.count; k += 2) {
    if (c.x[k] <= x && x <= c.x[k + 1]) return true;
  }
  return false;
}

bool CollectCrossings(const CPolySides& band, double y, TScanCrossings& c) {
  c.count = 0;
  const int n = band.Count();
  for (int i = 0; i < n; ++i) {
    double x;
    if (!band.CrossX(i, y, x) || x != x) continue;       // NaN: a degenerate edge
    if (c.count == kPolyMaxCrossings - 1) return false;  // this would be the 256th
    c.x[c.count] = x;
    c.winding[c.count] = band.IsDownward(i) ? 1 : -1;
    ++c.count;
  }
  return true;
}

void SortCrossings(TScanCrossings& c) {
  // Insertion sort: stable, so equal crossings keep the order of their edges.
  for (int i = 1; i < c.count; ++i) {
    const double x = c.x[i];
    const int8_t w = c.winding[i];
    int j = i;
    for (; j > 0 && c.x[j - 1] > x; --j) {
      c.x[j] = c.x[j - 1];
      c.winding[j] = c.winding[j - 1];
    }
    c.x[j] = x;
    c.winding[j] = w;
  }
}

bool AddPolygonEdges(const std::vector<Vector2d>& points, int height, CPolySides& edges, int& top,
                     int& bottom) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;
  for (int i = 0; i < n; ++i) {
    const double y = points[i].y;
    if (i == 0) {
      top = bottom = TruncToPixel(y);
    } else if (y < top) {
      top = TruncToPixel(y);
    } else if (y > bottom) {
      bottom = TruncToPixel(y);
    }
    const Vector2d& a = points[i];
    const Vector2d& b = points[(i + 1) % n];
    if ((a.y < 0 && b.y < 0) || (a.y > height && b.y > height)) continue;
    edges.Add(&a, &b);
  }
  return true;
}

}  // namespace gesk
