#pragma once

namespace gesk {

// A 3 x 3 matrix, m[row][column]. A point (x, y) is the column (x, y, 1):
// x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
struct TMatrix3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void SetTranslate(double tx, double ty);
  void SetRotate(double angle);  // radians
  void SetScale(double sx, double sy);
  // this = this x other, so other acts on a point first.
  void Multiply(const TMatrix3& other);

  double MapX(double x, double y) const { return m[0][0] * x + m[0][1] * y + m[0][2]; }
  double MapY(double x, double y) const { return m[1][0] * x + m[1][1] * y + m[1][2]; }
};

}  // namespace gesk
