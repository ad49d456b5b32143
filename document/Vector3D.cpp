/*
 * Works out cross products, lengths and the camera's place from plain coordinates, CameraEye
 * stepping back from the target along CameraDirection; no state outlives a call.
 */
#include "document/Vector3D.h"

#include <cmath>

namespace gesk {

CVector3D CVector3D::Cross(const CVector3D& a, const CVector3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

CVector3D CVector3D::FaceNormal(const CVector3D& a, const CVector3D& b, const CVector3D& c) {
  // Corners (0,0,0), (1,0,0), (1,1,0) have edges (1,0,0) and (0,1,0), giving (0,0,1).
  return Cross(b - a, c - b);
}

double CVector3D::Length() const {
  const double q = x * x + y * y + z * z;
  return q == 0.0 ? 0.0 : std::sqrt(q);
}

void CVector3D::SetLength(double len) {
  const double l = Length();
  if (l == 0.0) return;
  *this *= len / l;
}

CVector3D CameraDirection(double rx, double ry) {
  CVector3D d(0, 0, 1);
  d.RotateX(rx);
  d.RotateY(ry);
  return d;
}

CVector3D CameraEye(const CVector3D& target, double distance, double rx, double ry) {
  return target - CameraDirection(rx, ry) * distance;
}

}  // namespace gesk
