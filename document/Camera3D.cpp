/*
 * Resets or copies a camera's fields, then recomputes the eye, which is derived from them.
 */
#include "document/Camera3D.h"

namespace gesk {

void TCamera3D::Reset() {
  *this = TCamera3D();
  UpdateEye();
}

void TCamera3D::UpdateEye() { eye = CameraEye(target, distance, rx, ry); }

void TCamera3D::CopyFrom(const TCamera3D& source) {
  *this = source;
  UpdateEye();
}

}  // namespace gesk
