/*
 * Finds the vertex, polyline segment or curve parameter closest to a point by trying every
 * candidate in turn. The vertex and polyline searches need one pass. The two path searches first
 * settle on a segment and then sample it evenly, as densely as FineSampleCount allows, so their t
 * is a sample position k / n or j / 6 and stays below 1.
 */
#include "image/NearestPoint.h"

#include <cmath>

#include "image/Line.h"

namespace gesk {

namespace {

// Samples taken along a segment: two per pixel of its length, held to a
// bound so that a wild length cannot stall the search.
int FineSampleCount(const CBezierPath& path, int segment) {
  const double n = 2.0 * path.GetSegmentLength(segment, 16);
  constexpr double kMaxSamples = 1 << 22;
  // The negated test also catches NaN, so the conversion to int only sees values from 1 up to the
  // bound.
  if (!(n >= 1.0)) return 0;
  return int(n < kMaxSamples ? n : kMaxSamples);
}

}  // namespace

double NearestVertex(const std::vector<Vector2d>& points, double x, double y, int& index) {
  index = 0;
  double best = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double dx = points[i].x - x, dy = points[i].y - y;
    const double d = dx * dx + dy * dy;
    // The first point has to seed best, because its initial 0 would beat every real distance.
    if (i == 0 || d <= best) {
      best = d;
      index = int(i);
    }
  }
  return std::sqrt(best);
}

double NearestPolylineSegment(const std::vector<Vector2d>& points, bool closed, double x, double y,
                              int& index, double& footX, double& footY) {
  index = -1;
  const size_t n = points.size();
  if (n == 0) return 0.0;
  // Four open points give segments 0-1, 1-2 and 2-3; closing adds 3-0 through the modulo below.
  const size_t segments = closed ? n : n - 1;
  const Vector2d p(x, y);
  double best = 0.0;
  for (size_t i = 0; i < segments; ++i) {
    CLine line;
    line.Set(points[i], points[(i + 1) % n]);
    // A point may project inside no segment at all, so callers must check index: a returned 0 can
    // also mean that the point lies on the line.
    if (!line.ProjectsInside(p)) continue;
    double d, fx, fy;
    line.PerpendicularFoot(p, d, fx, fy);
    if (index < 0 || d < best) {
      best = d;
      index = int(i);
      footX = fx;
      footY = fy;
    }
  }
  return best;
}

double NearestPointOnBezier(const CBezierPath& path, double x, double y, int& segment, double& t) {
  segment = 0;
  t = 0.0;
  double best = 0.0;
  bool first = true;
  const auto consider = [&](int i, double tt) {
    double px, py;
    if (!path.GetPoint(i, tt, px, py)) return;
    const double d = (px - x) * (px - x) + (py - y) * (py - y);
    if (first || d <= best) {
      best = d;
      segment = i;
      t = tt;
      first = false;
    }
  };
  for (int i = 0; i < path.GetSegmentCount(); ++i)
    for (int j = 0; j < 6; ++j) consider(i, j / 6.0);

  const int n = FineSampleCount(path, segment);
  // Lets the fine pass replace the coarse result outright. With no fine samples, as on a very
  // short segment, the coarse result stands.
  first = true;
  for (int k = 0; k < n; ++k) consider(segment, double(k) / n);
  return std::sqrt(best);
}

double BezierParamAtX(const CBezierPath& path, double x, int& segment, double& t) {
  segment = 0;
  t = 0.0;
  for (int i = 0; i < path.GetSegmentCount(); ++i) {
    const CBezier* xs = path.GetSegmentX(i);
    // The range is half open, so an x on a shared end belongs to the segment that starts there.
    if (xs->p0 <= x && x < xs->p3) segment = i;
  }
  const int n = FineSampleCount(path, segment);
  double best = 0.0;
  for (int k = 0; k < n; ++k) {
    const double tt = double(k) / n;
    double px, py;
    path.GetPoint(segment, tt, px, py);
    const double d = std::fabs(x - px);
    if (k == 0 || d <= best) {
      best = d;
      t = tt;
    }
  }
  return best;
}

}  // namespace gesk
