#pragma once

#include "image/Vector2.h"

namespace gesk {

// The straight line through p0 and p1 (the closed segment p0-p1 for
// ProjectsInside). Horizontal and vertical are exact comparisons; a line
// whose points coincide is both.
class CLine {
 public:
  Vector2d p0;
  Vector2d p1;

  CLine() = default;
  CLine(double x0, double y0, double x1, double y1) : p0(x0, y0), p1(x1, y1) {}

  void SetPoints(double x0, double y0, double x1, double y1) {
    p0 = {x0, y0};
    p1 = {x1, y1};
  }
  void Set(const Vector2d& a, const Vector2d& b) {
    p0 = a;
    p1 = b;
  }

  bool IsHorizontal() const { return p0.y == p1.y; }
  bool IsVertical() const { return p0.x == p1.x; }

  // The point of the line at height y; only for lines that are neither
  // horizontal nor vertical.
  Vector2d XAtY(double y) const;
  // The point of the line at x; only for lines that are not vertical.
  Vector2d YAtX(double x) const;

  // The crossing point of the two infinite lines; false when they are
  // parallel (out is then untouched).
  bool Intersect(const CLine& other, Vector2d& out) const;

  // Distance from p to the infinite line and the foot of the perpendicular.
  void PerpendicularFoot(const Vector2d& p, double& distance, double& footX, double& footY) const;

  // Whether the perpendicular projection of p falls on the closed segment.
  bool ProjectsInside(const Vector2d& p) const;

  // Whether p, a point of the line, lies between the two ends (either end
  // included): the way from each end to p does not point away from the
  // other end.
  bool IsBetweenEnds(const Vector2d& p) const {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    return (p.x - p0.x) * dx + (p.y - p0.y) * dy >= 0 && (p.x - p1.x) * dx + (p.y - p1.y) * dy <= 0;
  }
};

}  // namespace gesk
