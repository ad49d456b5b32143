#pragma once

#include <vector>

#include "image/NRect.h"

namespace gesk {

// One coordinate of a cubic segment: start, two controls, end.
struct CBezier {
  double p0 = 0, c1 = 0, c2 = 0, p3 = 0;

  double Eval(double t) const {
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * t * u * u * c1 + 3 * t * t * u * c2 + t * t * t * p3;
  }
};

// Sum of the n chord lengths between the points at t = 0, 1/n, 2/n, ...;
// 0 for n <= 0.
double BezierLength2D(const CBezier& x, const CBezier& y, int n);

// A path of cubic segments; segment i is xSegments[i] with ySegments[i].
// The image core only queries it; the brush engine builds it.
class CBezierPath {
 public:
  int quality = 0;
  double currentX = 0, currentY = 0;
  NRECT clipRect;
  std::vector<CBezier> xSegments;
  std::vector<CBezier> ySegments;
  std::vector<bool> subpathStarts;

  int GetSegmentCount() const { return int(xSegments.size()); }
  // The x part of segment i (p0 the start value, p3 the end); null outside.
  const CBezier* GetSegmentX(int i) const;
  const CBezier* GetSegmentY(int i) const;
  // Length of segment i measured with `steps` chords; 0 outside the path.
  double GetSegmentLength(int i, int steps) const;
  // Segment i evaluated at t; false outside the path.
  bool GetPoint(int i, double t, double& x, double& y) const;

 private:
  bool HasSegment(int i) const;
};

}  // namespace gesk
