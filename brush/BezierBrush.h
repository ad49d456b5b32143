#pragma once

// The outline of a stroke of varying width along a Bezier path (strokes on
// vector layers).

#include <vector>

#include "image/BezierPath.h"
#include "image/Vector2.h"

namespace gesk {

class CBezierBrush : public CBezierPath {
 public:
  // The closed outline along the path: one side forward, the other back,
  // each point offset by the half-width width * (minR + (1 - minR) p) with
  // p the pressure interpolated between the segment's two nodes. Needs one
  // pressure a node (segments + 1); otherwise builds nothing and returns 0.
  // Returns the number of points in `out`.
  int BuildOutline(std::vector<Vector2d>& out, double width, double minR,
                   const std::vector<double>& pressures) const;

 private:
  // Outline steps of segment j: coarse steps, or 1 outside the clip area.
  int OutlineSteps(int j) const;
};

}  // namespace gesk
