#pragma once

// Smooth Bezier curves through given points (curved polygons, tone curves,
// curve guides, stroke interpolation) and the angle helpers they use.

#include <vector>

#include "image/BezierPath.h"
#include "image/Vector2.h"

namespace gesk {

// The direction from b towards a (atan2 of a - b); 0 for equal points.
double DirectionAngle(const Vector2d& a, const Vector2d& b);

// How far the direction of a - b differs from that of b - c, in [0, pi].
double TurnAngle(const Vector2d& a, const Vector2d& b, const Vector2d& c);

// Point i of the list; beyond either end one step that continues the turn
// of the last two chords at the length of the last one (the end point
// itself for lists of fewer than 3). Only one step, however far i lies
// outside.
Vector2d ExtrapolatePoint(const std::vector<Vector2d>& points, int i);

// An open smooth curve through the points: n - 1 segments with controls
// 0.6 * tension along the neighbours' chords, the ends continued by
// ExtrapolatePoint. Two points make a straight segment; fewer, nothing.
void BuildSmoothCurve(CBezierPath& path, const std::vector<Vector2d>& points, double tension);

// The same, but a control arm is zeroed where the curve turns by more than
// 45 degrees at its point, and a point where it turns by more than 110
// degrees is flagged as a corner (`corners` gets one flag a point).
void BuildSmoothCurveCorners(CBezierPath& path, const std::vector<Vector2d>& points, double tension,
                             std::vector<bool>& corners);

}  // namespace gesk
