#pragma once

// Closed polygon outlines of the figures the fill and frame tools, vector
// objects, the transform box, effect lines and brush scripts draw.

#include <vector>

#include "image/Vector2.h"

namespace gesk {

// A closed outline. Every builder replaces the points; w and h are full
// sizes, (cx, cy) the centre, angles in radians as CVector2::Rotate turns
// them (clockwise on screen, where y points down).
class CShape {
 public:
  std::vector<Vector2d> points;

  const std::vector<Vector2d>& GetPoints() const { return points; }

  // The 4 corners from the top left, clockwise on screen.
  void SetRect(double cx, double cy, double w, double h, double angle);
  // The 4 corners and the 4 side midpoints from the top left, clockwise.
  void SetRect8(double cx, double cy, double w, double h, double angle);
  // Corner radius min(w, h) / 2 * factor; each side's two ends followed by
  // the n - 1 inner points of the next corner's arc, about one point per 8
  // pixels of quarter arc (n in 16..256), starting at the top edge's left
  // end: 4 (n + 1) points.
  void SetRoundRectUnrotated(double cx, double cy, double w, double h, double factor);
  void SetRoundRect(double cx, double cy, double w, double h, double angle, double factor);
  // About one point per 8 pixels of the larger radius, 32 to 512.
  void SetEllipse(double cx, double cy, double w, double h, double angle);
  // 2n points alternating radius r and r * ratio, the first straight above
  // the centre, going clockwise on screen. Nothing for n <= 0.
  void SetStar(double cx, double cy, double r, double ratio, int n);
  // P1 +- half N and P2, N the unit normal of P1 -> P2 (+90 degrees).
  void SetTriangle(double x1, double y1, double x2, double y2, double half);
  // P1, M + half N, P2, M - half N with M = P1 + t (P2 - P1).
  void SetKite(double x1, double y1, double x2, double y2, double half, double t);
  // The quadrilateral around a segment: half-width a at P1, b at P2.
  void SetLineQuad(double x1, double y1, double a, double x2, double y2, double b);

  // Every point becomes (x sx + dx, y sy + dy).
  void Transform(double dx, double dy, double sx, double sy);
  void Rotate(double angle);  // about (0, 0)
  void RotateAbout(double cx, double cy, double angle);
};

}  // namespace gesk
