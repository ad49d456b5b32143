/*
 * Computes the points of rectangles, rounded rectangles, ellipses, stars, triangles, kites and
 * line quads, and moves, scales or turns them in place. Every builder overwrites the one shared
 * point list, so a later Transform or Rotate acts on the figure built last. The rectangles are
 * laid out upright and then turned through RotateAbout, while the ellipse turns each point as it
 * is made. Triangle, kite and line quad start from two end points and step sideways along
 * UnitNormal. The first point is not repeated at the end of the list.
 */
#include "image/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

constexpr double kPi = std::numbers::pi;

// A point count from a size-derived value, inside [lo, hi] whatever the
// value (NaN and infinities included).
int HeldCount(double v, int lo, int hi) { return std::clamp(TruncToInt32Saturated(v), lo, hi); }

// The unit direction P1 -> P2 turned by +90 degrees; zero for equal points.
Vector2d UnitNormal(double x1, double y1, double x2, double y2) {
  // For P1 (0, 0) and P2 (10, 0) this is (0, 10), normalized to (0, 1): below the line on screen.
  Vector2d n(-(y2 - y1), x2 - x1);
  n.Normalize();
  return n;
}

}  // namespace

void CShape::SetRect(double cx, double cy, double w, double h, double angle) {
  const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  points = {{l, t}, {r, t}, {r, b}, {l, b}};
  RotateAbout(cx, cy, angle);
}

void CShape::SetRect8(double cx, double cy, double w, double h, double angle) {
  const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  points = {{l, t}, {cx, t}, {r, t}, {r, cy}, {r, b}, {cx, b}, {l, b}, {l, cy}};
  RotateAbout(cx, cy, angle);
}

void CShape::SetRoundRectUnrotated(double cx, double cy, double w, double h, double factor) {
  const double r = std::min(w / 2, h / 2) * factor;
  // The quarter arc's length over 8. A radius of 200 gives 314.2 / 8 = 39.3, so n = 39 and 160
  // points in all; a radius of 0 still gets n = 16, with coinciding arc points.
  const int n = HeldCount(r * 2 * kPi / 4 / 8, 16, 256);
  const double l = cx - w / 2, rt = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  // Per side: its start and end, then the centre of the corner that follows
  // and that corner's arc as cos * u + sin * v, u the side's outward normal
  // and v the next side's.
  const struct {
    Vector2d start, end, centre, u, v;
  } sides[4] = {
      {{l + r, t}, {rt - r, t}, {rt - r, t + r}, {0, -1}, {1, 0}},
      {{rt, t + r}, {rt, b - r}, {rt - r, b - r}, {1, 0}, {0, 1}},
      {{rt - r, b}, {l + r, b}, {l + r, b - r}, {0, 1}, {-1, 0}},
      {{l, b - r}, {l, t + r}, {l + r, t + r}, {-1, 0}, {0, -1}},
  };
  points.clear();
  points.reserve(size_t(4 * (n + 1)));
  for (const auto& s : sides) {
    points.push_back(s.start);
    points.push_back(s.end);
    // i = 0 would repeat this side's end and i = n the next side's start, so both are left out.
    for (int i = 1; i < n; ++i) {
      const double a = double(i) / n * (kPi / 2);
      const double c = std::cos(a), sn = std::sin(a);
      points.emplace_back(s.centre.x + r * (c * s.u.x + sn * s.v.x),
                          s.centre.y + r * (c * s.u.y + sn * s.v.y));
    }
  }
}

void CShape::SetRoundRect(double cx, double cy, double w, double h, double angle, double factor) {
  SetRoundRectUnrotated(cx, cy, w, h, factor);
  RotateAbout(cx, cy, angle);
}

void CShape::SetEllipse(double cx, double cy, double w, double h, double angle) {
  const int n = HeldCount(std::max(w / 2, h / 2) * 2 * kPi / 8, 32, 512);
  points.clear();
  points.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    Vector2d p(w / 2 * std::cos(t), h / 2 * std::sin(t));
    // Turned while still relative to (0, 0); adding the centre afterwards makes it a turn about
    // the centre.
    p.Rotate(angle);
    points.emplace_back(cx + p.x, cy + p.y);
  }
}

void CShape::SetStar(double cx, double cy, double r, double ratio, int n) {
  points.clear();
  if (n <= 0) return;
  points.reserve(size_t(2) * size_t(n));
  for (int i = 0; i < 2 * n; ++i) {
    // The whole division gives both points of a pair the same tip angle, and odd i adds half a
    // step. For n = 5, i = 3 lies at 72 - 90 + 36 = 18 degrees.
    double a = (i / 2) * 2 * kPi / n - kPi / 2;
    if (i % 2) a += kPi / n;
    const double radius = i % 2 ? r * ratio : r;
    points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
  }
}

void CShape::SetTriangle(double x1, double y1, double x2, double y2, double half) {
  const Vector2d n = UnitNormal(x1, y1, x2, y2);
  points = {{x1 + half * n.x, y1 + half * n.y}, {x1 - half * n.x, y1 - half * n.y}, {x2, y2}};
}

void CShape::SetKite(double x1, double y1, double x2, double y2, double half, double t) {
  const Vector2d n = UnitNormal(x1, y1, x2, y2);
  // t is not clamped: outside 0..1 the side points lie beyond the segment's ends.
  const double mx = x1 + t * (x2 - x1), my = y1 + t * (y2 - y1);
  points = {
      {x1, y1}, {mx + half * n.x, my + half * n.y}, {x2, y2}, {mx - half * n.x, my - half * n.y}};
}

void CShape::SetLineQuad(double x1, double y1, double a, double x2, double y2, double b) {
  const Vector2d n = UnitNormal(x1, y1, x2, y2);
  // Both points of P1 come first, then those of P2 in reverse sides, so the outline runs around
  // the segment without crossing itself.
  points = {{x1 + a * n.x, y1 + a * n.y},
            {x1 - a * n.x, y1 - a * n.y},
            {x2 - b * n.x, y2 - b * n.y},
            {x2 + b * n.x, y2 + b * n.y}};
}

void CShape::Transform(double dx, double dy, double sx, double sy) {
  for (Vector2d& p : points) p = {p.x * sx + dx, p.y * sy + dy};
}

void CShape::Rotate(double angle) {
  for (Vector2d& p : points) p.Rotate(angle);
}

void CShape::RotateAbout(double cx, double cy, double angle) {
  // The centre has to be moved to the origin first, because Rotate turns about (0, 0).
  Transform(-cx, -cy, 1, 1);
  Rotate(angle);
  Transform(cx, cy, 1, 1);
}

}  // namespace gesk
