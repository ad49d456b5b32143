#pragma once

// A 4 x 4 matrix of doubles for row vectors: p' = p * M, the translation in
// the fourth row, and A * B applies A first. Angles are radians; y is up.

#include "document/Vector3D.h"

namespace gesk {

class CMatrix3D {
 public:
  double m[4][4];

  CMatrix3D();  // the identity

  static CMatrix3D Translation(const CVector3D& t);
  static CMatrix3D Scaling(double sx, double sy, double sz);
  // y' = y cos a + z sin a, z' = -y sin a + z cos a.
  static CMatrix3D RotationX(double a);
  // x' = x cos a - z sin a, z' = x sin a + z cos a.
  static CMatrix3D RotationY(double a);
  // About a unit axis through the origin.
  static CMatrix3D RotationAxis(const CVector3D& axis, double a);
  // Projects onto the plane y = 0 (shadows).
  static CMatrix3D FlattenY();
  static CMatrix3D Multiply(const CMatrix3D& a, const CMatrix3D& b);

  // An object turned about x, then about y, then about its own turned z axis,
  // then moved to its position; the scaled form scales first.
  static CMatrix3D ObjectMatrix(const CVector3D& position, double rx, double ry, double rz);
  static CMatrix3D ObjectMatrixScaled(const CVector3D& position, double rx, double ry, double rz,
                                      double sx, double sy, double sz);

  CVector3D TransformPoint(const CVector3D& p) const;
  // The upper 3 x 3 part only: no translation.
  CVector3D TransformDirection(const CVector3D& v) const;

  friend CMatrix3D operator*(const CMatrix3D& a, const CMatrix3D& b) { return Multiply(a, b); }
};

}  // namespace gesk
