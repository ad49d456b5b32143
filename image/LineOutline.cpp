#include "image/LineOutline.h"

#include <cmath>

#include "image/Line.h"
#include "image/NumericHelpers.h"

namespace gesk {

namespace {

// Offset lines whose directions differ by less than this sine count as
// parallel: an exact slope test misses collinear points on a slope.
constexpr double kParallelSine = 1e-9;

// The unit direction a -> b turned by +90 degrees (side 1) or -90 degrees
// (side -1); zero for equal points.
Vector2d EdgeNormal(const Vector2d& a, const Vector2d& b, int side) {
  Vector2d d(b.x - a.x, b.y - a.y);
  d.Normalize();
  return {-d.y * side, d.x * side};
}

Vector2d Moved(const Vector2d& p, const Vector2d& n, double s) {
  return {p.x + s * n.x, p.y + s * n.y};
}

// The joint at c of the edges prev -> c and c -> next, each offset by s
// along its normal.
Vector2d OffsetJoint(const Vector2d& prev, const Vector2d& c, const Vector2d& next, double s,
                     int side) {
  const Vector2d n1 = EdgeNormal(prev, c, side), n2 = EdgeNormal(c, next, side);
  // The normals are the unit directions turned alike, so their cross
  // product is the sine between the edges. An edge of no length has no
  // normal; the other edge's stands in.
  if (std::fabs(n1.x * n2.y - n1.y * n2.x) < kParallelSine)
    return Moved(c, n1.x == 0 && n1.y == 0 ? n2 : n1, s);
  CLine a, b;
  a.Set(Moved(prev, n1, s), Moved(c, n1, s));
  b.Set(Moved(c, n2, s), Moved(next, n2, s));
  Vector2d joint;
  if (!a.Intersect(b, joint)) return Moved(c, n1, s);
  return joint;
}

}  // namespace

void BuildLineOutline(std::vector<Vector2d>& out, const std::vector<Vector2d>& points,
                      double width) {
  const size_t n = points.size();
  if (n < 2) return;
  out.assign(2 * n, {});
  const double sides[2] = {width / 2, -width / 2};
  for (int k = 0; k < 2; ++k) {
    const double s = sides[k];
    for (size_t i = 0; i < n; ++i) {
      Vector2d p;
      if (i == 0)
        p = Moved(points[0], EdgeNormal(points[0], points[1], 1), s);
      else if (i == n - 1)
        p = Moved(points[i], EdgeNormal(points[i - 1], points[i], 1), s);
      else
        p = OffsetJoint(points[i - 1], points[i], points[i + 1], s, 1);
      out[k == 0 ? i : 2 * n - 1 - i] = p;
    }
  }
}

void CShape2::SetFrame(const std::vector<Vector2d>& polygon, double width, bool inner) {
  outlines.assign(2, {});
  const int n = int(polygon.size());
  const double offsets[2] = {inner ? width : width / 2, inner ? 0.0 : -width / 2};
  const int side = inner && PolygonOrientation(polygon) == 1 ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    const Vector2d& prev = polygon[size_t(PositiveMod(i - 1, n))];
    const Vector2d& next = polygon[size_t(PositiveMod(i + 1, n))];
    for (int j = 0; j < 2; ++j)
      outlines[size_t(j)].push_back(OffsetJoint(prev, polygon[size_t(i)], next, offsets[j], side));
  }
}

int PolygonOrientation(const std::vector<Vector2d>& points) {
  const int n = int(points.size());
  if (n < 3) return 0;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const Vector2d& p0 = points[size_t(i)];
    const Vector2d& p1 = points[size_t((i + 1) % n)];
    const Vector2d& p2 = points[size_t((i + 2) % n)];
    const double cross = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
    sum += (cross > 0) - (cross < 0);
  }
  return sum < 0 ? 1 : (sum > 0 ? -1 : 0);
}

}  // namespace gesk
