#include "image/BezierPath.h"

#include <cmath>

namespace gesk {

double BezierLength2D(const CBezier& x, const CBezier& y, int n) {
  if (n <= 0) return 0.0;
  const double step = 1.0 / n;
  double t = 0.0, px = x.Eval(0.0), py = y.Eval(0.0), sum = 0.0;
  for (int k = 0; k < n; ++k) {
    t += step;
    const double nx = x.Eval(t), ny = y.Eval(t);
    sum += std::sqrt((nx - px) * (nx - px) + (ny - py) * (ny - py));
    px = nx;
    py = ny;
  }
  return sum;
}

bool CBezierPath::HasSegment(int i) const {
  // Both parts must exist; the two lists can differ in length while a
  // caller is still filling them.
  return i >= 0 && size_t(i) < xSegments.size() && size_t(i) < ySegments.size();
}

const CBezier* CBezierPath::GetSegmentX(int i) const {
  return i >= 0 && size_t(i) < xSegments.size() ? &xSegments[size_t(i)] : nullptr;
}

const CBezier* CBezierPath::GetSegmentY(int i) const {
  return i >= 0 && size_t(i) < ySegments.size() ? &ySegments[size_t(i)] : nullptr;
}

double CBezierPath::GetSegmentLength(int i, int steps) const {
  if (!HasSegment(i)) return 0.0;
  return BezierLength2D(xSegments[size_t(i)], ySegments[size_t(i)], steps);
}

bool CBezierPath::GetPoint(int i, double t, double& x, double& y) const {
  if (!HasSegment(i)) return false;
  x = xSegments[size_t(i)].Eval(t);
  y = ySegments[size_t(i)].Eval(t);
  return true;
}

}  // namespace gesk
