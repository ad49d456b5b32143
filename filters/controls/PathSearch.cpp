// Sampling searches on Bezier paths and point lists.
#include "filters/controls/PathSearch.h"

#include <cmath>
#include <limits>

namespace gesk {

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();

// Fine samples of a segment: trunc(2 x its 16-step length), held where a
// wild path cannot make the search endless.
int FineSamples(const CBezierPath& path, int segment) {
  const double n = 2.0 * path.GetSegmentLength(segment, 16);
  // Written as a negation so that a NaN length also gives 0 samples.
  if (!(n >= 1.0)) return 0;
  return n > kMaxSegmentSteps ? kMaxSegmentSteps : static_cast<int>(n);
}

double Squared(double dx, double dy) { return dx * dx + dy * dy; }

}  // namespace

double FindPathParameterAtX(const CBezierPath& path, double x, int& segment, double& t) {
  segment = -1;
  t = 0.0;
  if (path.GetSegmentCount() == 0) return kHuge;
  segment = 0;
  for (int i = 0; i < path.GetSegmentCount(); ++i) {
    const CBezier& sx = *path.GetSegmentX(i);
    // No break, so the last matching segment wins; segment 0 stands when x lies outside them all.
    if (sx.p0 <= x && x < sx.p3) segment = i;
  }
  const CBezier& sx = *path.GetSegmentX(segment);
  const int n = FineSamples(path, segment);
  // The distance at t = 0 is the result when the segment is too short for any sample.
  double best = std::fabs(sx.Eval(0.0) - x);
  for (int k = 0; k < n; ++k) {
    // A length of 100 gives n = 200, so t goes in steps of 0.005 up to 0.995; t = 1 itself is not
    // sampled.
    const double tk = double(k) / n;
    const double d = std::fabs(sx.Eval(tk) - x);
    if (d <= best || k == 0) best = d, t = tk;
  }
  return best;
}

double DistanceToPath(const CBezierPath& path, double x, double y, int& segment, double& t) {
  segment = -1;
  t = 0.0;
  double best = kHuge;
  for (int i = 0; i < path.GetSegmentCount(); ++i)
    for (int k = 0; k < 6; ++k) {
      double px = 0, py = 0;
      // The coarse pass stops at 5/6 as well: a joint between segments is covered by t = 0 of the
      // next one.
      path.GetPoint(i, k / 6.0, px, py);
      const double d = Squared(px - x, py - y);
      if (d <= best) best = d, segment = i, t = k / 6.0;
    }
  if (segment < 0) return kHuge;
  const int n = FineSamples(path, segment);
  for (int k = 0; k < n; ++k) {
    const double tk = double(k) / n;
    double px = 0, py = 0;
    path.GetPoint(segment, tk, px, py);
    const double d = Squared(px - x, py - y);
    // best still holds the coarse pass's squared distance, so both passes compare like with like
    // and the root is taken once, at the end.
    if (d <= best) best = d, t = tk;
  }
  return std::sqrt(best);
}

double NearestPointIndex(const std::vector<Vector2d>& points, double x, double y, int& index) {
  index = -1;
  double best = kHuge;
  for (size_t i = 0; i < points.size(); ++i) {
    const double d = Squared(points[i].x - x, points[i].y - y);
    if (d <= best) best = d, index = int(i);
  }
  return index < 0 ? kHuge : std::sqrt(best);
}

}  // namespace gesk
