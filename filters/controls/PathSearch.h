#pragma once

// Searches on Bezier paths and point lists by sampling: the point of a path
// at a given x, the point of a path nearest to a given point, and the
// nearest point of a list. The curve editors hit-test and sample with them.

#include <vector>

#include "image/BezierPath.h"
#include "image/Vector2.h"

namespace gesk {

// The segment whose x range [start x, end x) holds x (the last such; 0 when
// none), sampled at t = k / n for k = 0 .. n - 1 with n = trunc(2 x its
// length measured with 16 steps): the t with the smallest |x(t) - x|, a
// later sample winning ties. Returns that difference. A segment too short
// for one sample gives t = 0. An empty path gives segment -1 and a huge
// distance.
double FindPathParameterAtX(const CBezierPath& path, double x, int& segment, double& t);

// The nearest point of the path to (x, y): a coarse pass over every segment
// at t = 0, 1/6 .. 5/6 picks the segment (a later sample winning ties),
// then that segment is sampled as above, going on from the coarse pass's
// nearest sample: a fine sample replaces it when as near or nearer (later
// ones win ties), so the coarse one stands where no fine sample comes as
// close. Returns the distance of the nearest sample.
double DistanceToPath(const CBezierPath& path, double x, double y, int& segment, double& t);

// The point of the list nearest to (x, y), later points winning ties;
// returns its distance. An empty list gives index -1 and a huge distance.
double NearestPointIndex(const std::vector<Vector2d>& points, double x, double y, int& index);

}  // namespace gesk
