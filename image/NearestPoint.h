#pragma once

#include <vector>

#include "image/BezierPath.h"
#include "image/Vector2.h"

namespace gesk {

// Distance to the nearest point of the list and its index (ties go to the
// later point). An empty list gives 0 with index 0.
double NearestVertex(const std::vector<Vector2d>& points, double x, double y, int& index);

// Distance to the nearest segment (i, i + 1) of the polyline onto which the
// point projects, closing back to point 0 when `closed`. Ties go to the
// earlier segment. When no segment qualifies: 0, index -1, foot untouched.
double NearestPolylineSegment(const std::vector<Vector2d>& points, bool closed, double x, double y,
                              int& index, double& footX, double& footY);

// Distance from (x, y) to the path with the segment and parameter of the
// nearest point: a coarse pass of six samples per segment, then a pass of
// two samples per pixel of length over the chosen segment. An empty path
// gives 0, segment 0 and t 0.
double NearestPointOnBezier(const CBezierPath& path, double x, double y, int& segment, double& t);

// Treats the path as a function of x (tone curves): the segment whose x
// range holds x (the last such, else 0) and the t whose curve point is
// horizontally closest; returns that horizontal distance.
double BezierParamAtX(const CBezierPath& path, double x, int& segment, double& t);

}  // namespace gesk
