/*
 * Traces a stroke's contour by sampling each segment at evenly spaced t, forward at negative
 * offsets and then backward at positive ones, so that the points run once round the stroke.
 */
#include "brush/BezierBrush.h"

#include <algorithm>

namespace gesk {

int CBezierBrush::OutlineSteps(int j) const {
  if (!clipRect.IsEmpty() && !GetSegmentBounds(j).OverlapsSize(clipRect.width, clipRect.height))
    return 1;
  return SegmentStepsCoarse(j, 3);
}

int CBezierBrush::BuildOutline(std::vector<Vector2d>& out, double width, double minR,
                               const std::vector<double>& pressures) const {
  const int s = GetSegmentCount();
  // Returns before the clear, so a refused call leaves the old contents of out in place.
  if (s == 0 || pressures.size() != size_t(s) + 1) return 0;
  out.clear();
  const auto append = [&](int j, double t, double sign) {
    const double p =
        std::clamp((1 - t) * pressures[size_t(j)] + t * pressures[size_t(j) + 1], 0.0, 1.0);
    // Width 10, minR 0.3 and p 0.5 give 3.5 + 3 = 6.5.
    const double h = (1 - minR) * width * p + minR * width;
    double x, y;
    if (GetOffsetPoint(j, t, sign * h, x, y)) out.emplace_back(x, y);
  };
  for (int j = 0; j < s; ++j) {
    const int n = OutlineSteps(j);
    // Only the last segment samples t = 1; elsewhere the next segment's t = 0 covers the joint.
    // With n = 4, t runs from 0 to 0.75, or to 1 at the end.
    const int count = j == s - 1 ? n + 1 : n;
    const double step = 1.0 / n;
    double t = 0;
    for (int k = 0; k < count; ++k, t += step) append(j, t, -1);
  }
  for (int j = s - 1; j >= 0; --j) {
    const int n = OutlineSteps(j);
    const int count = j == 0 ? n + 1 : n;
    const double step = 1.0 / n;
    double t = 1;
    for (int k = 0; k < count; ++k, t -= step) append(j, t, 1);
  }
  return int(out.size());
}

}  // namespace gesk
