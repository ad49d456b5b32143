/*
 * Builds paths of cubic segments, transforms them and turns them into point lists. The path
 * operators go through Append, which extends the x, y and flag lists together and carries the
 * current point from one segment to the next; the closed spline writes straight into the resized
 * segment lists. Flattening measures a curve roughly with five chords, picks a step count from
 * that length and then evaluates the curve at those steps.
 */
#include "image/BezierPath.h"

#include <algorithm>
#include <cmath>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

// A step count from a length-derived value, held to 1..kMaxSegmentSteps
// (an infinite or NaN length must not reach an integer conversion).
int HeldSteps(double v) { return std::clamp(TruncToInt32Saturated(v), 1, kMaxSegmentSteps); }

Vector2d Minus(const Vector2d& a, const Vector2d& b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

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

// The sign is kept: -1.25 gives -0.25.
double FracPart(double v) { return v - std::trunc(v); }

void MakeCardinalSegment(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2,
                         const Vector2d& p3, CBezier& x, CBezier& y, double k) {
  x = {p1.x, p1.x + k * (p2.x - p0.x), p2.x - k * (p3.x - p1.x), p2.x};
  y = {p1.y, p1.y + k * (p2.y - p0.y), p2.y - k * (p3.y - p1.y), p2.y};
}

void MakeSmoothSegment(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2,
                       const Vector2d& p3, CBezier& x, CBezier& y, double k) {
  // The arm length comes from the distance between p1 and p2 alone, and the neighbours give only
  // the direction: points 10 apart with k = 0.7 get arms of 3.5.
  const double half = Minus(p2, p1).Length() / 2;
  Vector2d d1 = Minus(p2, p0), d2 = Minus(p3, p1);
  d1.SetLength(half);
  d2.SetLength(half);
  x = {p1.x, p1.x + k * d1.x, p2.x - k * d2.x, p2.x};
  y = {p1.y, p1.y + k * d1.y, p2.y - k * d2.y, p2.y};
}

bool CBezierPath::HasSegment(int i) const {
  // Both parts must exist; the two lists can differ in length while a
  // caller is still filling them.
  return i >= 0 && size_t(i) < xSegments.size() && size_t(i) < ySegments.size();
}

bool CBezierPath::IsSubpathStart(int i) const {
  return i >= 0 && size_t(i) < subpathStarts.size() && subpathStarts[size_t(i)];
}

void CBezierPath::Append(const CBezier& x, const CBezier& y, bool start) {
  xSegments.push_back(x);
  ySegments.push_back(y);
  subpathStarts.push_back(start);
  currentX = x.p3;
  currentY = y.p3;
}

void CBezierPath::MoveTo(double x, double y) { Append({x, x, x, x}, {y, y, y, y}, true); }

void CBezierPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Append({currentX, x1, x2, x3}, {currentY, y1, y2, y3}, false);
}

void CBezierPath::CurveToV(double x2, double y2, double x3, double y3) {
  Append({currentX, currentX, x2, x3}, {currentY, currentY, y2, y3}, false);
}

void CBezierPath::CurveToY(double x1, double y1, double x3, double y3) {
  Append({currentX, x1, x3, x3}, {currentY, y1, y3, y3}, false);
}

void CBezierPath::LineTo(double x, double y) {
  // Both controls are exact copies of the end points, so IsStraight holds and flattening adds just
  // the end point.
  Append({currentX, currentX, x, x}, {currentY, currentY, y, y}, false);
}

void CBezierPath::Clear() {
  xSegments.clear();
  ySegments.clear();
  subpathStarts.clear();
  quality = 0;
}

void CBezierPath::CopyFrom(const CBezierPath& other) {
  // Copying a path onto itself must stop here, or its own current point would be truncated.
  if (&other == this) return;
  xSegments = other.xSegments;
  ySegments = other.ySegments;
  subpathStarts = other.subpathStarts;
  clipRect = other.clipRect;
  currentX = std::trunc(other.currentX);
  currentY = std::trunc(other.currentY);
}

void CBezierPath::Resize(int n) {
  n = std::max(n, 0);
  xSegments.resize(size_t(n));
  ySegments.resize(size_t(n));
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

NRECT CBezierPath::GetSegmentBounds(int i) const {
  NRECT r;
  if (!HasSegment(i)) return r;
  const CBezier& x = xSegments[size_t(i)];
  const CBezier& y = ySegments[size_t(i)];
  // For t in 0..1 a cubic stays within the hull of its control points, so these bounds enclose the
  // curve but can be larger than it.
  for (const auto& [px, py] : {std::pair{x.p0, y.p0}, {x.c1, y.c1}, {x.c2, y.c2}, {x.p3, y.p3}})
    r.UnionPoint(TruncToInt32Saturated(px), TruncToInt32Saturated(py));
  return r;
}

bool CBezierPath::GetPoint(int i, double t, double& x, double& y) const {
  if (!HasSegment(i)) return false;
  x = xSegments[size_t(i)].Eval(t);
  y = ySegments[size_t(i)].Eval(t);
  return true;
}

bool CBezierPath::GetOffsetPoint(int i, double t, double d, double& x, double& y) const {
  // At t = 1.25 on segment 2 this answers for segment 3 at 0.25; on the last segment t stays as
  // given.
  if (t >= 1.0 && HasSegment(i + 1)) {
    ++i;
    t -= 1.0;
  }
  if (!HasSegment(i)) return false;
  const CBezier& bx = xSegments[size_t(i)];
  const CBezier& by = ySegments[size_t(i)];
  const double px = bx.Eval(t), py = by.Eval(t);
  constexpr double kStep = 0.001;
  Vector2d dir;
  if (t + kStep > 1.0) {
    // The end tangent points from the last control that differs from the
    // end point toward it.
    dir = {bx.p3 - bx.c2, by.p3 - by.c2};
    // A line has c2 on p3, so the first difference is zero and this one, with c1 on p0, yields the
    // whole chord.
    if (dir.x == 0 && dir.y == 0) dir = {bx.p3 - bx.c1, by.p3 - by.c1};
    if (dir.x == 0 && dir.y == 0) dir = {bx.p3 - bx.p0, by.p3 - by.p0};
  } else {
    dir = {bx.Eval(t + kStep) - px, by.Eval(t + kStep) - py};
  }
  // The direction (1, 0) gives the normal (0, 1), so a positive d moves the point towards larger
  // y.
  Vector2d normal(-dir.y, dir.x);
  normal.Normalize();
  x = px + d * normal.x;
  y = py + d * normal.y;
  return true;
}

bool CBezierPath::HasSubpaths() const {
  return std::find(subpathStarts.begin(), subpathStarts.end(), true) != subpathStarts.end();
}

// The transforms change the segments only. The current point and the clip rectangle stay, so a
// segment appended afterwards still starts at the old current point.
void CBezierPath::Translate(double dx, double dy) {
  for (CBezier& b : xSegments) b.Offset(dx);
  for (CBezier& b : ySegments) b.Offset(dy);
}

void CBezierPath::Scale(double sx, double sy) {
  const auto mul = [](CBezier& b, double s) {
    b.p0 *= s;
    b.c1 *= s;
    b.c2 *= s;
    b.p3 *= s;
  };
  for (CBezier& b : xSegments) mul(b, sx);
  for (CBezier& b : ySegments) mul(b, sy);
}

void CBezierPath::Rotate(double angle) {
  // A rotation mixes x and y, so only segments with both parts can be turned; Translate and Scale
  // treat each list by itself.
  const size_t n = std::min(xSegments.size(), ySegments.size());
  for (size_t i = 0; i < n; ++i) {
    CBezier& bx = xSegments[i];
    CBezier& by = ySegments[i];
    for (auto [px, py] :
         {std::pair{&bx.p0, &by.p0}, {&bx.c1, &by.c1}, {&bx.c2, &by.c2}, {&bx.p3, &by.p3}}) {
      Vector2d v(*px, *py);
      v.Rotate(angle);
      *px = v.x;
      *py = v.y;
    }
  }
}

void CBezierPath::CenterOnOrigin() {
  const size_t n = std::min(xSegments.size(), ySegments.size());
  if (n == 0) return;
  const auto sum = [](const CBezier& b) { return b.p0 + b.c1 + b.c2 + b.p3; };
  double sx = 0, sy = 0;
  for (size_t i = 0; i < n; ++i) {
    sx += sum(xSegments[i]);
    sy += sum(ySegments[i]);
  }
  // A single line from x = 0 to x = 10 sums to 0 + 0 + 10 + 10 = 20, so it moves by -20 / 4 = -5.
  // Point segments from MoveTo count in the mean too.
  Translate(-sx / double(4 * n), -sy / double(4 * n));
}

int CBezierPath::SegmentSteps(int i) const {
  const double len = GetSegmentLength(i, 5);
  // A length of 105 gives 10 steps, or 30 at quality 1. The tripling comes after the hold, so the
  // result can reach three times kMaxSegmentSteps.
  const int steps = len > 40 ? HeldSteps(0.1 * len) : 5;
  return quality == 1 ? steps * 3 : steps;
}

int CBezierPath::SegmentStepsCoarse(int i, int defaultSteps) const {
  const double len = GetSegmentLength(i, 5);
  int steps = len > 15 ? HeldSteps(0.2 * len) : (len < 4 ? 1 : std::max(defaultSteps, 1));
  // This replaces the finer count chosen above for long segments: length 22 keeps 4 steps, while
  // length 35 drops from 7 to 3.
  if (len > 30) steps = HeldSteps(0.1 * len);
  return quality == 1 ? steps * 3 : steps;
}

void CBezierPath::FlattenSegment(int i, std::vector<Vector2d>& out) const {
  if (!HasSegment(i)) return;
  const CBezier& bx = xSegments[size_t(i)];
  const CBezier& by = ySegments[size_t(i)];
  // Later segments leave out their start, since it is the joint with the segment before.
  if (out.empty()) out.emplace_back(bx.p0, by.p0);
  if (bx.IsStraight() && by.IsStraight()) {
    out.emplace_back(bx.p3, by.p3);
    return;
  }
  const double step = 1.0 / SegmentSteps(i);
  // Five steps give t = 0.2 to 0.8, four points without the end point. With ten steps the rounded
  // sum stops just short of 1, so a tenth point is added almost at the end.
  for (double t = step; t < 1.0; t += step) out.emplace_back(bx.Eval(t), by.Eval(t));
}

void CBezierPath::Flatten(std::vector<Vector2d>& out) const {
  for (int i = 0; i < GetSegmentCount(); ++i) FlattenSegment(i, out);
}

void CBezierPath::FlattenSubpaths(std::vector<std::vector<Vector2d>>& out) const {
  out.clear();
  out.emplace_back();
  for (int i = 0; i < GetSegmentCount(); ++i) {
    // Skipping the start segment loses no point, because the next segment finds an empty list and
    // adds its own start, which is where MoveTo went. A path that opens with MoveTo therefore
    // leaves the first list empty.
    if (IsSubpathStart(i))
      out.emplace_back();
    else
      FlattenSegment(i, out.back());
  }
}

int CBezierPath::SetClosedSpline(const std::vector<Vector2d>& points, double tension) {
  const int n = int(points.size());
  if (n <= 2) return n;
  Resize(n);
  // The wrap closes the curve: with 4 points, segment 0 takes point 3 as its earlier neighbour,
  // and segment 3 runs from point 3 to point 0 with point 1 after it.
  const auto at = [&](int i) -> const Vector2d& { return points[size_t(PositiveMod(i, n))]; };
  for (int i = 0; i < n; ++i)
    MakeSmoothSegment(at(i - 1), at(i), at(i + 1), at(i + 2), xSegments[size_t(i)],
                      ySegments[size_t(i)], 0.7 * tension);
  return n;
}

}  // namespace gesk
