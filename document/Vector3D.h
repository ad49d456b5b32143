#pragma once

// A 3D vector of doubles. Scenes use y up and row vectors (see Matrix3D.h).

namespace gesk {

class CMatrix3D;

struct CVector3D {
  double x = 0.0, y = 0.0, z = 0.0;

  constexpr CVector3D() = default;
  constexpr CVector3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  CVector3D& operator+=(const CVector3D& v) {
    x += v.x, y += v.y, z += v.z;
    return *this;
  }
  CVector3D& operator-=(const CVector3D& v) {
    x -= v.x, y -= v.y, z -= v.z;
    return *this;
  }
  CVector3D& operator*=(double s) {
    x *= s, y *= s, z *= s;
    return *this;
  }
  friend CVector3D operator+(CVector3D a, const CVector3D& b) { return a += b; }
  friend CVector3D operator-(CVector3D a, const CVector3D& b) { return a -= b; }
  friend CVector3D operator*(CVector3D a, double s) { return a *= s; }
  friend bool operator==(const CVector3D&, const CVector3D&) = default;

  static CVector3D Cross(const CVector3D& a, const CVector3D& b);
  // (b - a) x (c - b), not normalised: points out of a face listed
  // counter-clockwise seen from outside.
  static CVector3D FaceNormal(const CVector3D& a, const CVector3D& b, const CVector3D& c);

  double Length() const;
  // Scales to the given length; the zero vector stays zero.
  void SetLength(double len);
  // The vector times RotationX (a) or RotationY (a) (Matrix3D.cpp).
  void RotateX(double a);
  void RotateY(double a);
};

// The direction a camera looks in: (0, 0, 1) tilted by rx, then turned by
// ry; its eye sits at target - distance * direction.
CVector3D CameraDirection(double rx, double ry);
CVector3D CameraEye(const CVector3D& target, double distance, double rx, double ry);

}  // namespace gesk
