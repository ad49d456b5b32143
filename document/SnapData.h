#pragma once

// One snap guide saved with a document: a parallel, radial, concentric or
// curve guide under a name. The document only keeps the list; the snap menu
// stores and restores the guides.

#include <cstdint>
#include <string>
#include <vector>

#include "image/Vector2.h"

namespace gesk {

struct CSnapData {
  std::string name;  // Shift_JIS
  int32_t kind = 0;  // 0 parallel, 1 radial, 2 concentric, 3 curve
  double angle = 0.0;
  std::vector<CVector2<double>> curvePoints;
  uint8_t ellipse = 0;
  int32_t centreX = 0, centreY = 0;
  int32_t radialKind = 0;  // 0 around the centre, 1 vanishing point of the four points
  CVector2<double> points[4] = {};
  int32_t placedPoints = 0;
};

}  // namespace gesk
