#pragma once

// The camera of a 3D scene: where it looks, from how far, its turns
// (radians) and its view angle (degrees); the eye follows from the others.

#include "document/Vector3D.h"

namespace gesk {

struct TCamera3D {
  CVector3D eye;
  double ry = 0.0;
  double rx = -0.5235987755982988;  // -30 degrees: looking down
  double rz = 0.0;
  double angle = 90.0;
  CVector3D target;
  double distance = 600.0;

  // The defaults, with the eye that goes with them.
  void Reset();
  // eye = target - distance * the direction the camera looks in.
  void UpdateEye();
  // Every field of the source, then the eye.
  void CopyFrom(const TCamera3D& source);
};

}  // namespace gesk
