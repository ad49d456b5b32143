/*
 * Pins down the conventions of the 3D math: points are row vectors, the left factor of a product
 * applies first, and quarter turns have fixed signs. The table sends one point through each kind
 * of matrix, including the combined object matrices. The second test covers vector lengths, cross
 * products and the camera, whose eye lies behind the target against the viewing direction.
 */
#include "document/Matrix3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gesk {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The tolerance is absolute, which suits the small coordinates used here.
void ExpectNear(const CVector3D& got, const CVector3D& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST(CMatrix3D, MapsPointsAsRowVectors) {
  const struct {
    const char* what;
    CMatrix3D m;
    CVector3D in, out;
  } cases[] = {
      {"x quarter turn, y", CMatrix3D::RotationX(kPi / 2), {0, 1, 0}, {0, 0, -1}},
      {"x quarter turn, z", CMatrix3D::RotationX(kPi / 2), {0, 0, 1}, {0, 1, 0}},
      {"y quarter turn, x", CMatrix3D::RotationY(kPi / 2), {1, 0, 0}, {0, 0, 1}},
      {"translation", CMatrix3D::Translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
      {"scaling", CMatrix3D::Scaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
      {"flatten", CMatrix3D::FlattenY(), {5, 7, 9}, {5, 0, 9}},
      {"axis z, quarter", CMatrix3D::RotationAxis({0, 0, 1}, kPi / 2), {1, 0, 0}, {0, -1, 0}},
      {"axis x, like RotationX",
       CMatrix3D::RotationAxis({1, 0, 0}, 0.7),
       {0, 0.3, 2},
       CMatrix3D::RotationX(0.7).TransformPoint({0, 0.3, 2})},
      {"object at (5, 0, 0)", CMatrix3D::ObjectMatrix({5, 0, 0}, 0, 0, 0), {1, 1, 1}, {6, 1, 1}},
      // Turned about y, then rolled about the turned z axis, which now points
      // along -x: y goes to +z.
      {"object rolled",
       CMatrix3D::ObjectMatrix({0, 0, 0}, 0, kPi / 2, kPi / 2),
       {0, 1, 0},
       {0, 0, 1}},
      {"object scaled, then moved",
       CMatrix3D::ObjectMatrixScaled({10, 0, 0}, 0, kPi / 2, 0, 2, 1, 1),
       {1, 0, 0},
       {10, 0, 2}},
      // A applies first: move, then turn about y.
      {"product order",
       CMatrix3D::Translation({1, 0, 0}) * CMatrix3D::RotationY(kPi / 2),
       {0, 0, 0},
       {0, 0, 1}},
  };
  // The product row shows why order matters: the origin moves to (1, 0, 0) and then turns to (0,
  // 0, 1), while the reverse order would end at (1, 0, 0). In the scaled row, (1, 0, 0) doubles to
  // (2, 0, 0), turns to (0, 0, 2) and moves to (10, 0, 2).
  for (const auto& c : cases) ExpectNear(c.m.TransformPoint(c.in), c.out, c.what);
  // Directions ignore the translation row.
  ExpectNear(CMatrix3D::Translation({1, 2, 3}).TransformDirection({1, 0, 0}), {1, 0, 0},
             "direction");
}

TEST(CVector3D, LengthsCrossAndCamera) {
  CVector3D zero;
  // A zero vector has no direction to stretch, so it must stay zero instead of turning into NaN.
  zero.SetLength(1);
  EXPECT_EQ(zero, CVector3D());
  CVector3D v(3, 0, 4);
  EXPECT_EQ(v.Length(), 5);
  v.SetLength(10);
  ExpectNear(v, {6, 0, 8}, "set length");
  ExpectNear(CVector3D::Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, "cross");
  ExpectNear(CVector3D::FaceNormal({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), {0, 0, 1}, "face normal");
  CVector3D r(0, 1, 0);
  r.RotateX(kPi / 2);
  ExpectNear(r, {0, 0, -1}, "rotate x");

  ExpectNear(CameraDirection(-30 * kDeg, 0), {0, -0.5, std::sqrt(3.0) / 2}, "direction");
  // The eye is target - distance * direction: -600 * -0.5 = 300 up and -600 * sqrt(3) / 2 = -300 *
  // sqrt(3) along z.
  ExpectNear(CameraEye({0, 0, 0}, 600, -30 * kDeg, 0), {0, 300, -300 * std::sqrt(3.0)}, "eye");
  // With both angles nonzero the order of the turns shows: the z axis is pitched about x first,
  // then turned about y.
  const double rx = 0.3, ry = 1.1;
  ExpectNear(CameraDirection(rx, ry),
             {-std::cos(rx) * std::sin(ry), std::sin(rx), std::cos(rx) * std::cos(ry)},
             "closed form");
}

}  // namespace
}  // namespace gesk
