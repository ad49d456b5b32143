#pragma once

// Cubic Bezier segments and paths: segments shaped by their neighbours, the
// path operators (m, c, v, y, l as in PDF), sampling a path into points,
// transforms and offset points.

#include <vector>

#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

// One coordinate of a cubic segment: start, two controls, end.
struct CBezier {
  double p0 = 0, c1 = 0, c2 = 0, p3 = 0;

  double Eval(double t) const {
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * t * u * u * c1 + 3 * t * t * u * c2 + t * t * t * p3;
  }
  // Controls on their end points, compared exactly.
  bool IsStraight() const { return c1 == p0 && c2 == p3; }
  void Offset(double d) {
    p0 += d;
    c1 += d;
    c2 += d;
    p3 += d;
  }
};

// Sum of the n chord lengths between the points at t = 0, 1/n, 2/n, ...
// (t advanced by adding 1/n); 0 for n <= 0.
double BezierLength2D(const CBezier& x, const CBezier& y, int n);

// The segment from p1 to p2 with controls p1 + k (p2 - p0) and
// p2 - k (p3 - p1).
void MakeCardinalSegment(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2,
                         const Vector2d& p3, CBezier& x, CBezier& y, double k);

// The segment from p1 to p2 shaped by its neighbours p0 and p3: the chords
// p2 - p0 and p3 - p1 scaled to half of |p2 - p1|, times k.
void MakeSmoothSegment(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2,
                       const Vector2d& p3, CBezier& x, CBezier& y, double k);

// v less its integer part (truncation toward zero).
double FracPart(double v);

// The most points one segment is sampled into, however long it claims to
// be, so that a wild path from a script cannot exhaust memory.
inline constexpr int kMaxSegmentSteps = 1 << 16;

// A path of cubic segments; segment i is xSegments[i] with ySegments[i].
// The operators keep the three lists the same length; the spline builders
// resize only the two segment lists, and a segment without a flag counts as
// no subpath start.
class CBezierPath {
 public:
  int quality = 0;  // 1: every segment sampled three times as finely
  double currentX = 0, currentY = 0;
  // When not empty, (0, 0, width, height) is the visible area the outline
  // builder samples finely; segments outside it get one step.
  NRECT clipRect;
  std::vector<CBezier> xSegments;
  std::vector<CBezier> ySegments;
  std::vector<bool> subpathStarts;

  // Path operators: each appends one segment starting at the current point
  // and moves the current point to its end. MoveTo appends a point segment
  // and starts a subpath.
  void MoveTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void CurveToV(double x2, double y2, double x3, double y3);  // first control at the start
  void CurveToY(double x1, double y1, double x3, double y3);  // second control at the end
  void LineTo(double x, double y);

  void SetCurrentPoint(double x, double y) {
    currentX = x;
    currentY = y;
  }
  void SetQuality(int q) { quality = q; }
  void SetClipRect(const NRECT& rect) { clipRect = rect; }
  // Empties the segments and flags and resets the quality; the current
  // point and the clip rectangle stay.
  void Clear();
  // Segments, flags and clip rectangle; the current point truncated to whole
  // numbers. The quality is not copied.
  void CopyFrom(const CBezierPath& other);
  // Both segment lists get n segments; new ones are all zero.
  void Resize(int n);

  int GetSegmentCount() const { return int(xSegments.size()); }
  // The x part of segment i (p0 the start value, p3 the end); null outside.
  const CBezier* GetSegmentX(int i) const;
  const CBezier* GetSegmentY(int i) const;
  // Length of segment i measured with `steps` chords; 0 outside the path.
  double GetSegmentLength(int i, int steps) const;
  // The pixel cells of the four control points of segment i (each
  // truncated); empty outside the path.
  NRECT GetSegmentBounds(int i) const;
  // Segment i evaluated at t; false outside the path.
  bool GetPoint(int i, double t, double& x, double& y) const;
  // The point at t moved by d along the unit normal: the direction from t to
  // t + 0.001 turned by +90 degrees. At t >= 1 the following segment (if any)
  // answers at t - 1, so a joint takes the next segment's normal. Where the
  // step would pass the segment's end, the direction is the end tangent
  // (toward the end from the last control point that differs from it),
  // because a straight segment's polynomial turns back beyond its end.
  // False outside the path.
  bool GetOffsetPoint(int i, double t, double d, double& x, double& y) const;
  bool HasSubpaths() const;

  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  // Every control point turned about (0, 0) (CVector2::Rotate).
  void Rotate(double angle);
  // Moves the mean of all control points (four a segment) to (0, 0).
  void CenterOnOrigin();

  // Sampling steps: 5, or a tenth of the length above 40 pixels.
  int SegmentSteps(int i) const;
  // Coarser steps for outlines: a fifth of the length above 15 pixels, a
  // tenth above 30, 1 below 4, otherwise `defaultSteps`.
  int SegmentStepsCoarse(int i, int defaultSteps) const;
  // Appends segment i's points: its start point first when `out` is empty;
  // a straight segment only its end point; a curve the points at 1/n, 2/n,
  // ... while t (summed step by step) stays below 1.
  void FlattenSegment(int i, std::vector<Vector2d>& out) const;
  // Appends every segment, subpath starts included, to `out`.
  void Flatten(std::vector<Vector2d>& out) const;
  // One list a subpath: the output begins with one empty list and every
  // subpath start opens another (adding no point itself).
  void FlattenSubpaths(std::vector<std::vector<Vector2d>>& out) const;

  // A closed smooth curve through the points: n segments, i from point i to
  // point i + 1 (wrapping), controls 0.7 * tension along the neighbours'
  // chords scaled to half the segment. Fewer than 3 points change nothing.
  // Returns the number of points.
  int SetClosedSpline(const std::vector<Vector2d>& points, double tension);

 private:
  bool HasSegment(int i) const;
  bool IsSubpathStart(int i) const;
  void Append(const CBezier& x, const CBezier& y, bool start);
};

}  // namespace gesk
