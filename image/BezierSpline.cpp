/*
 * Fits an open Bezier curve through a list of points by giving each pair of neighbours one segment
 * shaped by the points on either side. Where the list ends, an extrapolated point stands in for
 * the absent neighbour. Both public builders share one routine, and passing a corner list switches
 * on the handling of sharp turns.
 */
#include "image/BezierSpline.h"

#include <cmath>
#include <numbers>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

constexpr double kArmTurn = std::numbers::pi / 4;   // 45 degrees
constexpr double kCornerTurn = 1.9198621771937625;  // 110 degrees

Vector2d Minus(const Vector2d& a, const Vector2d& b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

double DirectionAngle(const Vector2d& a, const Vector2d& b) {
  return AngleOf(a.y - b.y, a.x - b.x);
}

double TurnAngle(const Vector2d& a, const Vector2d& b, const Vector2d& c) {
  double d = std::fabs(DirectionAngle(a, b) - DirectionAngle(b, c));
  // Directions of 170 and -170 degrees differ by 340, which is a turn of 20.
  if (d >= std::numbers::pi) d = 2 * std::numbers::pi - d;
  return d;
}

Vector2d ExtrapolatePoint(const std::vector<Vector2d>& points, int i) {
  const int n = int(points.size());
  if (n == 0) return {};
  if (i >= 0 && i < n) return points[size_t(i)];
  const bool before = i < 0;
  if (n < 3) return before ? points[0] : points[size_t(n - 1)];
  const Vector2d& a = before ? points[0] : points[size_t(n - 1)];
  const Vector2d& b = before ? points[1] : points[size_t(n - 2)];
  const Vector2d& c = before ? points[2] : points[size_t(n - 3)];
  const double a0 = DirectionAngle(a, b), a1 = DirectionAngle(b, c);
  const double len = Minus(b, a).Length();
  // If the chords towards the end run at 0 and then 10 degrees, the added one runs at 20.
  const double angle = a0 + (a0 - a1);
  return {a.x + len * std::cos(angle), a.y + len * std::sin(angle)};
}

namespace {

// The open curve of BuildSmoothCurve; with `corners` the sharp turns cut
// the control arms and flag the points.
void BuildOpenCurve(CBezierPath& path, const std::vector<Vector2d>& points, double tension,
                    std::vector<bool>* corners) {
  const int n = int(points.size());
  // The path keeps its earlier segments in this case.
  if (n < 2) return;
  // Zero tension puts the controls on the end points, so the segment counts as straight.
  if (n == 2) tension = 0;
  path.Resize(n - 1);
  const auto at = [&](int i) { return ExtrapolatePoint(points, i); };
  for (int i = 0; i + 1 < n; ++i) {
    const Vector2d p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    CBezier& x = path.xSegments[size_t(i)];
    CBezier& y = path.ySegments[size_t(i)];
    MakeSmoothSegment(p0, p1, p2, p3, x, y, 0.6 * tension);
    if (!corners) continue;
    // The turn a2 is the next segment's a1, so both arms at a joint are cut together. With three
    // or more points, an extrapolated end repeats its neighbour's turn, so a corner at the second
    // point flags the first as well.
    const double a1 = TurnAngle(p2, p1, p0), a2 = TurnAngle(p3, p2, p1);
    if (a1 > kArmTurn) {
      x.c1 = x.p0;
      y.c1 = y.p0;
    }
    if (a2 > kArmTurn) {
      x.c2 = x.p3;
      y.c2 = y.p3;
    }
    if (a1 > kCornerTurn) (*corners)[size_t(i)] = true;
    if (a2 > kCornerTurn) (*corners)[size_t(i + 1)] = true;
  }
}

}  // namespace

void BuildSmoothCurve(CBezierPath& path, const std::vector<Vector2d>& points, double tension) {
  BuildOpenCurve(path, points, tension, nullptr);
}

void BuildSmoothCurveCorners(CBezierPath& path, const std::vector<Vector2d>& points, double tension,
                             std::vector<bool>& corners) {
  corners.assign(points.size(), false);
  BuildOpenCurve(path, points, tension, &corners);
}

}  // namespace gesk
