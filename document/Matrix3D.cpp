/*
 * Builds the transforms that place 3D objects and applies them to points and directions. The
 * builders start from the identity the constructor sets and overwrite only the cells they need.
 * ObjectMatrix chains them with the product, and the vector turns at the end use the same
 * rotations, so a changed sign in one builder reaches all of these.
 */
#include "document/Matrix3D.h"

#include <cmath>

namespace gesk {

CMatrix3D::CMatrix3D() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

CMatrix3D CMatrix3D::Translation(const CVector3D& t) {
  CMatrix3D r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

CMatrix3D CMatrix3D::Scaling(double sx, double sy, double sz) {
  CMatrix3D r;
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  r.m[2][2] = sz;
  return r;
}

CMatrix3D CMatrix3D::RotationX(double a) {
  CMatrix3D r;
  const double c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = -s;
  r.m[2][1] = s;
  r.m[2][2] = c;
  return r;
}

CMatrix3D CMatrix3D::RotationY(double a) {
  CMatrix3D r;
  const double c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

CMatrix3D CMatrix3D::RotationAxis(const CVector3D& axis, double a) {
  CMatrix3D r;
  const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
  // The axis must have length 1, or the result also scales. The signs agree with the other
  // builders: axis (1, 0, 0) gives exactly RotationX and (0, 1, 0) gives RotationY.
  const double x = axis.x, y = axis.y, z = axis.z;
  r.m[0][0] = c + t * x * x;
  r.m[0][1] = t * x * y - z * s;
  r.m[0][2] = t * x * z + y * s;
  r.m[1][0] = t * x * y + z * s;
  r.m[1][1] = c + t * y * y;
  r.m[1][2] = t * y * z - x * s;
  r.m[2][0] = t * x * z - y * s;
  r.m[2][1] = t * y * z + x * s;
  r.m[2][2] = c + t * z * z;
  return r;
}

CMatrix3D CMatrix3D::FlattenY() {
  CMatrix3D r;
  // The height is lost for good, so this matrix has no inverse.
  r.m[1][1] = 0.0;
  return r;
}

CMatrix3D CMatrix3D::Multiply(const CMatrix3D& a, const CMatrix3D& b) {
  CMatrix3D r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

CMatrix3D CMatrix3D::ObjectMatrix(const CVector3D& position, double rx, double ry, double rz) {
  const CMatrix3D turn = RotationX(rx) * RotationY(ry);
  // The z axis as the first two turns leave it; a quarter turn about y alone makes it (-1, 0, 0).
  // Turns keep its length at 1, as RotationAxis needs.
  const CVector3D roll = turn.TransformDirection(CVector3D(0, 0, 1));
  return turn * RotationAxis(roll, rz) * Translation(position);
}

CMatrix3D CMatrix3D::ObjectMatrixScaled(const CVector3D& position, double rx, double ry, double rz,
                                        double sx, double sy, double sz) {
  // Scaling comes first so that it acts along the object's own axes; after the turn it would skew
  // the object.
  return Scaling(sx, sy, sz) * ObjectMatrix(position, rx, ry, rz);
}

CVector3D CMatrix3D::TransformPoint(const CVector3D& p) const {
  // The fourth column is ignored and nothing is divided by w, which suits the builders here
  // because they leave that column at 0, 0, 0, 1.
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

CVector3D CMatrix3D::TransformDirection(const CVector3D& v) const {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// The vector's turns, written with the matrices they apply.
void CVector3D::RotateX(double a) { *this = CMatrix3D::RotationX(a).TransformPoint(*this); }
void CVector3D::RotateY(double a) { *this = CMatrix3D::RotationY(a).TransformPoint(*this); }

}  // namespace gesk
