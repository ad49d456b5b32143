/*
 * Builds plain 2D transforms, each setter starting again from the identity, and chains them
 * through Multiply.
 */
#include "image/Matrix3.h"

#include <cmath>

namespace gesk {

void TMatrix3::SetTranslate(double tx, double ty) {
  *this = TMatrix3();
  m[0][2] = tx;
  m[1][2] = ty;
}

void TMatrix3::SetRotate(double angle) {
  *this = TMatrix3();
  const double c = std::cos(angle), s = std::sin(angle);
  m[0][0] = c;
  m[0][1] = -s;
  m[1][0] = s;
  m[1][1] = c;
}

void TMatrix3::SetScale(double sx, double sy) {
  *this = TMatrix3();
  m[0][0] = sx;
  m[1][1] = sy;
}

void TMatrix3::Multiply(const TMatrix3& other) {
  TMatrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Collected in r because m is still read for later cells, also when other is this very
      // matrix.
      r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    }
  }
  *this = r;
}

}  // namespace gesk
