/*
 * Computes crossings, perpendicular feet and segment tests for lines given by two points. The
 * slope formulas divide by the x difference, so Intersect and PerpendicularFoot sort out vertical
 * and horizontal lines before using them.
 */
#include "image/Line.h"

#include <cmath>

namespace gesk {

Vector2d CLine::XAtY(double y) const {
  return {p0.x + (y - p0.y) / ((p1.y - p0.y) / (p1.x - p0.x)), y};
}

Vector2d CLine::YAtX(double x) const {
  return {x, (x - p0.x) * ((p1.y - p0.y) / (p1.x - p0.x)) + p0.y};
}

// The mixed cases copy the fixed coordinate directly, so it comes out without rounding.
bool CLine::Intersect(const CLine& b, Vector2d& out) const {
  if (IsHorizontal()) {
    if (b.IsVertical()) {
      out = {b.p0.x, p0.y};
      return true;
    }
    if (b.IsHorizontal()) return false;
    out = b.XAtY(p0.y);
    return true;
  }
  if (IsVertical()) {
    if (b.IsHorizontal()) {
      out = {p0.x, b.p0.y};
      return true;
    }
    if (b.IsVertical()) return false;
    out = b.YAtX(p0.x);
    return true;
  }
  if (b.IsHorizontal()) {
    out = XAtY(b.p0.y);
    return true;
  }
  if (b.IsVertical()) {
    out = YAtX(b.p0.x);
    return true;
  }
  const double ka = (p1.y - p0.y) / (p1.x - p0.x), kb = (b.p1.y - b.p0.y) / (b.p1.x - b.p0.x);
  if (ka == kb) return false;
  const double ba = p0.y - ka * p0.x, bb = b.p0.y - kb * b.p0.x;
  const double x = (bb - ba) / (ka - kb);
  // Both lines satisfy y = k x + b; equating them gives x, and this line's equation gives y.
  out = {x, ka * x + ba};
  return true;
}

void CLine::PerpendicularFoot(const Vector2d& p, double& distance, double& footX,
                              double& footY) const {
  if (p0.x == p1.x && p0.y == p1.y) {
    distance = 0;
    footX = p0.x;
    footY = p0.y;
  } else if (IsVertical()) {
    distance = std::fabs(p0.x - p.x);
    footX = p0.x;
    footY = p.y;
  } else if (IsHorizontal()) {
    distance = std::fabs(p0.y - p.y);
    footX = p.x;
    footY = p0.y;
  } else {
    const double k = (p1.y - p0.y) / (p1.x - p0.x);
    const double c = p0.y - p0.x * k;
    const double m = -1.0 / k;
    // Crosses the line with its perpendicular through p. For (0, 0)-(2, 2) and p = (2, 0), k = 1,
    // c = 0 and m = -1, so the foot is (1, 1).
    footX = ((p.y - p.x * m) - c) / (k - m);
    footY = c + k * footX;
    const double dx = p.x - footX, dy = p.y - footY;
    distance = std::sqrt(dx * dx + dy * dy);
  }
}

bool CLine::ProjectsInside(const Vector2d& p) const {
  Vector2d a(p.x - p0.x, p.y - p0.y), b(p1.x - p0.x, p1.y - p0.y);
  Vector2d c(p.x - p1.x, p.y - p1.y), d(p0.x - p1.x, p0.y - p1.y);
  a.SetLength(1);
  b.SetLength(1);
  c.SetLength(1);
  d.SetLength(1);
  // Each dot product tests that the angle at one end is at most 90 degrees; zero counts as inside.
  return a.x * b.x + a.y * b.y >= 0 && c.x * d.x + c.y * d.y >= 0;
}

}  // namespace gesk
