#pragma once

// The point filters a stroke drawn on a vector layer goes through before it
// becomes an object, and the pointer's nearness test of the hit tests.

#include <vector>

#include "document/MangaVector.h"

namespace gesk {

class CMangaView;

// The hit tests' tolerance, in view pixels.
inline constexpr double kHitDistance = 7.0;

// Whether the canvas point (px, py), taken to the view, lies below 7.0 view
// pixels from the view point (x, y); the distance goes to `distance`.
bool IsNearPoint(const CMangaView& view, double x, double y, double px, double py,
                 double& distance);

// Each point between the first and the last becomes the weighted mean of
// itself and its two neighbours: weights (0.15, 0.7, 0.15) for kind 0,
// (0.25, 0.5, 0.25) for kind 1, (0.3, 0.4, 0.3) for kind 2. Lists of 3
// points or fewer stay.
void SmoothStrokePoints(std::vector<CStrokePoint>& points, int kind);

// Drops interior points while the direction has turned by less than
// `degrees` since the last kept one, never leaving fewer than 7 points of a
// longer list; lists of 7 or fewer stay. Returns the number dropped.
int ThinStrokePoints(std::vector<CStrokePoint>& points, double degrees);

// The absolute change of direction at `current`, in [0, pi].
double TurnAngle(const CStrokePoint& next, const CStrokePoint& current,
                 const CStrokePoint& previous);

}  // namespace gesk
