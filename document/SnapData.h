#pragma once

// One snap guide saved with a document: a parallel, radial, concentric or
// curve guide under a name. The document keeps a list of them; the snap menu
// stores the current guide into one and restores it later.

#include <cstdint>
#include <string>
#include <vector>

#include "image/Vector2.h"

namespace gesk {

class CMangaAlign;

struct CSnapData {
  enum : int32_t { kParallel = 0, kRadial = 1, kConcentric = 2, kCurve = 3 };

  std::string name;  // Shift_JIS
  int32_t kind = kParallel;
  double angle = 0.0;
  std::vector<CVector2<double>> curvePoints;
  uint8_t ellipse = 0;
  int32_t centreX = 0, centreY = 0;
  int32_t radialKind = 0;  // 0 around the centre, 1 vanishing point of the four points
  CVector2<double> points[4] = {};
  int32_t placedPoints = 0;

  // Takes the guide of the align's snap mode; modes without a guide to keep
  // (none, vertical/horizontal, 3D perspective) leave the record as it is.
  void Store(const CMangaAlign& align);
  // Makes the record's guide the align's guide snap and ends any guide edit;
  // the grid snap is left alone.
  void Restore(CMangaAlign& align) const;
};

}  // namespace gesk
