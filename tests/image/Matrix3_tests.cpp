#include "image/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

TEST(TMatrix3, MultiplyAppliesTheRightHandMatrixFirst) {
  TMatrix3 t, r, s;
  t.SetTranslate(-10, -20);
  r.SetRotate(-std::atan2(4.0, 3.0));
  s.SetScale(0.2, 0.2);
  TMatrix3 m = s;
  m.Multiply(r);
  m.Multiply(t);
  // (10, 20) -> origin, (13, 24) -> one axis length along x.
  EXPECT_NEAR(m.MapX(10, 20), 0, 1e-12);
  EXPECT_NEAR(m.MapX(13, 24), 1, 1e-12);
  EXPECT_NEAR(m.MapY(13, 24), 0, 1e-12);
  EXPECT_NEAR(m.MapX(6, 23), 0, 1e-12);  // perpendicular to the axis
}

TEST(TMatrix3, RotateTurnsClockwiseOnScreen) {
  TMatrix3 r;
  r.SetRotate(M_PI / 2);
  EXPECT_NEAR(r.MapX(1, 0), 0, 1e-12);
  EXPECT_NEAR(r.MapY(1, 0), 1, 1e-12);  // +x turns to +y, which is down
}

}  // namespace
}  // namespace gesk
