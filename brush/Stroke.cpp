/*
 * Collects pen samples into a stroke and answers queries about positions on and beyond it.
 * AddPoint first averages a new sample with recent raw ones, then decides whether to store it; the
 * interpolation, smoothing and extrapolation work on the stored list alone. Indexes outside the
 * list are clamped to its ends, except in GetPointExtrapolated, which continues the stroke once it
 * has three samples.
 */
#include "brush/Stroke.h"

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "image/BezierSpline.h"
#include "image/NumericHelpers.h"

namespace gesk {

namespace {

constexpr int kThinAfter = 8;  // samples stored before thinning starts
constexpr int kPadCopies = 6;  // extra copies of a padded first sample

// Lives as long as the program, so GetPointRef can return a reference to it for an empty stroke.
const TStrokePoint kNoPoint{};

Vector2d PositionOf(const TStrokePoint& p) { return {p.x, p.y}; }

}  // namespace

void TStrokePoint::ClampTabletValues() {
  pressure = std::clamp(pressure, 0.0, 1.0);
  azimuth = std::clamp(azimuth, 0.0, 1.0);
  altitude = std::clamp(altitude, -1.0, 1.0);
  twist = std::clamp(twist, 0.0, 1.0);
}

void CStroke::Clear() {
  rawPoints.clear();
  points.clear();
  bounds.Clear();
}

// rawPoints stays the target's own, so with averaging on, its next AddPoint mixes those samples in
// unless Clear ran first.
void CStroke::CopyFrom(const CStroke& o) {
  if (&o == this) return;
  points = o.points;
  lagOnePoint = o.lagOnePoint;
  smoothLatest = o.smoothLatest;
  minDistance = o.minDistance;
  minTime = o.minTime;
  keepDuplicates = o.keepDuplicates;
  pointCounter = o.pointCounter;
}

// Needs a non-empty list: with no points the upper bound would be -1, below the lower one. Callers
// check first.
size_t CStroke::Clamped(int i) const { return size_t(std::clamp(i, 0, int(points.size()) - 1)); }

TStrokePoint CStroke::GetPoint(int i) const { return GetPointRef(i); }

// The reference points into the list, so adding points may invalidate it.
const TStrokePoint& CStroke::GetPointRef(int i) const {
  return points.empty() ? kNoPoint : points[Clamped(i)];
}

TStrokePoint CStroke::GetPointExtrapolated(int i) const {
  const int n = int(points.size());
  if (n == 0) return kNoPoint;
  if (i >= 0 && i < n) return points[size_t(i)];
  // Two segments are needed to tell a turn, so shorter strokes just repeat their end sample; index
  // 2 clamps to the last one.
  if (n <= 2) return GetPoint(i < 0 ? 0 : 2);
  const bool before = i < 0;
  const TStrokePoint& a = before ? points[0] : points[size_t(n - 1)];
  const TStrokePoint& b = before ? points[1] : points[size_t(n - 2)];
  const TStrokePoint& c = before ? points[2] : points[size_t(n - 3)];
  // Steps beyond the end: with 5 samples, index 6 gives 2, as does index -2. The 64-bit type lets
  // the lowest int be negated.
  const int64_t m = before ? -int64_t(i) : int64_t(i) - n + 1;
  const double a0 = DirectionAngle(PositionOf(a), PositionOf(b));
  // Each step adds the turn again: angles of 20 and then 30 degrees continue at 40, 50. A whole
  // extra circle in the difference does no harm to cos and sin.
  const double turn = a0 - DirectionAngle(PositionOf(b), PositionOf(c));
  const double step = 0.4 * Length2D(a.x - b.x, a.y - b.y);
  TStrokePoint r = a;
  for (int64_t j = 1; j <= m; ++j) {
    r.x += step * std::cos(a0 + double(j) * turn);
    r.y += step * std::sin(a0 + double(j) * turn);
  }
  // Pressure 0.4 then 0.5 gives 0.7 two steps on; the clamp below catches values that leave the
  // range.
  const auto go_on = [m](double av, double bv) { return av + double(m) * (av - bv); };
  r.pressure = go_on(a.pressure, b.pressure);
  r.azimuth = go_on(a.azimuth, b.azimuth);
  r.altitude = go_on(a.altitude, b.altitude);
  r.twist = go_on(a.twist, b.twist);
  r.time = a.time + uint32_t(m) * (a.time - b.time);  // wraps like the clock
  r.ClampTabletValues();
  return r;
}

bool CStroke::InterpolateLinear(int i, double t, double& x, double& y, double& pressure,
                                double& distance) const {
  const TStrokePoint& p = GetPointRef(i);
  const TStrokePoint& q = GetPointRef(i + 1);
  x = p.x + (q.x - p.x) * t;
  y = p.y + (q.y - p.y) * t;
  pressure = p.pressure + (q.pressure - p.pressure) * t;
  distance = Length2D(q.x - p.x, q.y - p.y);
  return true;
}

// At either end of the stroke the missing neighbour clamps to the end sample, which then shapes
// the curve twice. Pressure stays linear in t.
bool CStroke::InterpolateCurve(int i, double t, double& x, double& y, double& pressure,
                               double& distance) const {
  const TStrokePoint& p1 = GetPointRef(i);
  const TStrokePoint& p2 = GetPointRef(i + 1);
  CBezier bx, by;
  MakeCardinalSegment(PositionOf(GetPointRef(i - 1)), PositionOf(p1), PositionOf(p2),
                      PositionOf(GetPointRef(i + 2)), bx, by, 0.2);
  x = bx.Eval(t);
  y = by.Eval(t);
  pressure = p1.pressure + (p2.pressure - p1.pressure) * t;
  distance = Length2D(p2.x - p1.x, p2.y - p1.y);
  return true;
}

// The sample is changed in place, and joins the raw list, even when it is then refused. Azimuth,
// altitude, twist and time are left as they came.
bool CStroke::AddPoint(TStrokePoint& s, double scale, bool force, bool pad) {
  if (pointCounter > 0) {
    rawPoints.push_back(s);
    // A pointCounter of 4 averages up to five samples, the new one included; early in a stroke the
    // mean covers just those present.
    if (rawPoints.size() > size_t(pointCounter) + 1) rawPoints.erase(rawPoints.begin());
    double sx = 0, sy = 0, sp = 0;
    for (const TStrokePoint& r : rawPoints) {
      sx += r.x;
      sy += r.y;
      sp += r.pressure;
    }
    const double k = double(rawPoints.size());
    s.x = sx / k;
    s.y = sy / k;
    s.pressure = sp / k;
  }
  const size_t n = points.size();
  if (n > 0) {
    const TStrokePoint& last = points.back();
    if (!keepDuplicates && s.x == last.x && s.y == last.y) return false;
    if (n >= size_t(kThinAfter) && !force) {
      // Time runs to the moment of the call, not to s.time, so stored times must come from the
      // GetTickMs clock. Either test suffices: by default, 3 canvas pixels at scale 2 make 6 and
      // pass at once.
      const bool late = GetTickMs() - last.time >= minTime;
      const bool far = scale * Length2D(s.x - last.x, s.y - last.y) >= minDistance;
      if (!late && !far) return false;
    }
  }
  points.push_back(s);
  // The padding counts toward kThinAfter: after seven copies, one more sample is stored before
  // thinning starts.
  if (pad && n == 0) points.insert(points.end(), kPadCopies, s);
  return true;
}

// At an end the clamped neighbour counts the end sample twice: x values 0 and 3 give 1 for sample
// 0.
TStrokePoint CStroke::AverageOf3(int i) const {
  TStrokePoint r = GetPoint(i);
  const TStrokePoint& a = GetPointRef(i - 1);
  const TStrokePoint& b = GetPointRef(i + 1);
  r.x = (a.x + r.x + b.x) / 3;
  r.y = (a.y + r.y + b.y) / 3;
  r.pressure = (a.pressure + r.pressure + b.pressure) / 3;
  return r;
}

// Overwrites the stored sample, so smoothing a neighbour later, or the same sample again, builds
// on the smoothed value.
void CStroke::SmoothPoint(int i) {
  if (points.empty()) return;
  points[Clamped(i)] = AverageOf3(i);
}

}  // namespace gesk
