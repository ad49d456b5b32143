// The 3D math and the vertex builders against the plain reference in
// tests/support/Model3DReference.h, on seeded random inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/CrtRandom.h"
#include "document/Matrix3D.h"
#include "document/Mesh3D.h"
#include "document/Vector3D.h"
#include "document/Vertices3D.h"
#include "support/Model3DReference.h"

namespace gesk {
namespace {

// Both ends can come up. Dividing by a double keeps the fraction from being cut to an integer.
double Uniform(double lo, double hi) { return lo + (hi - lo) * CrtRand() / double(kCrtRandMax); }
// Both bounds are included: Between(-3, 40) takes the remainder by 44, giving 0 to 43, and shifts
// it by -3.
int Between(int lo, int hi) { return lo + CrtRand() % (hi - lo + 1); }
// The range passes 2 * pi (about 6.28) on both sides, so angles beyond a full turn are tried as
// well.
double Angle() { return Uniform(-7, 7); }
// Braced initialisers are evaluated left to right, so the draws go to x, y, z in that order and a
// seed gives the same vector with any compiler. Plain call arguments would not promise this.
CVector3D Vec(double r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
ref3d::V3 Ref(const CVector3D& v) { return {v.x, v.y, v.z}; }
// Draws again while the vector is shorter than 1e-3, since stretching a nearly zero vector to
// length 1 has no dependable direction.
CVector3D Unit() {
  CVector3D v = Vec(1);
  while (v.Length() < 1e-3) v = Vec(1);
  v.SetLength(1);
  return v;
}

// The tolerance grows with the expected entry: near 1000 it is about 1e-6, near 0 it is 1e-9. A
// failed ASSERT leaves only this helper, so the calling test goes on with its next comparison.
void ExpectSame(const CMatrix3D& got, const ref3d::M4& want, const char* what, int round) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      ASSERT_NEAR(got.m[r][c], want[r][c], 1e-9 * (1 + std::fabs(want[r][c])))
          << what << " round " << round << " m[" << r << "][" << c << "]";
}
void ExpectSame(const CVector3D& got, const ref3d::V3& want, const char* what, int round) {
  // One tolerance serves all three components. A component that cancels to nearly 0 out of large
  // terms still carries their rounding error, so it is judged by the size of the whole vector.
  const double tol = 1e-9 * (1 + std::fabs(want.x) + std::fabs(want.y) + std::fabs(want.z));
  ASSERT_NEAR(got.x, want.x, tol) << what << " round " << round;
  ASSERT_NEAR(got.y, want.y, tol) << what << " round " << round;
  ASSERT_NEAR(got.z, want.z, tol) << what << " round " << round;
}
void ExpectSame(const CVertices3D& got, const std::vector<ref3d::V3>& want, const char* what,
                int round) {
  // The counts must agree before the loop, which indexes want by got's count; the ASSERT returns
  // early if they differ.
  ASSERT_EQ(got.Count(), int32_t(want.size())) << what << " round " << round;
  for (int32_t i = 0; i < got.Count(); ++i) ExpectSame(got[i].pos, want[size_t(i)], what, round);
}
ref3d::M4 Ref(const CMatrix3D& m) {
  ref3d::M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = m.m[i][j];
  return r;
}

TEST(Model3DReference, MatricesAndCameraMatchTheReference) {
  // The fixed seed makes a reported round repeatable. Adding, removing or reordering a draw
  // changes the inputs that follow it.
  CrtSrand(5801);
  for (int round = 0; round < 500; ++round) {
    const double a = Angle(), rx = Angle(), ry = Angle(), rz = Angle();
    const CVector3D t = Vec(1000), p = Vec(100), axis = Unit();
    // Factors may be negative, so mirroring scales are compared too.
    const double sx = Uniform(-5, 5), sy = Uniform(-5, 5), sz = Uniform(-5, 5);
    ExpectSame(CMatrix3D(), ref3d::Identity(), "identity", round);
    ExpectSame(CMatrix3D::Translation(t), ref3d::Translation(Ref(t)), "translation", round);
    ExpectSame(CMatrix3D::Scaling(sx, sy, sz), ref3d::Scaling(sx, sy, sz), "scaling", round);
    ExpectSame(CMatrix3D::RotationX(a), ref3d::RotX(a), "rotation x", round);
    ExpectSame(CMatrix3D::RotationY(a), ref3d::RotY(a), "rotation y", round);
    ExpectSame(CMatrix3D::RotationAxis(axis, a), ref3d::RotAxis(Ref(axis), a), "axis", round);
    ExpectSame(CMatrix3D::FlattenY(), ref3d::FlattenY(), "flatten", round);

    const CMatrix3D m1 = CMatrix3D::RotationAxis(axis, a) * CMatrix3D::Translation(t);
    const CMatrix3D m2 = CMatrix3D::Scaling(sx, sy, sz) * CMatrix3D::RotationX(rx);
    // The reference multiplies copies of m1 and m2 themselves, so a difference here comes from the
    // product and not from how the two factors were built.
    ExpectSame(CMatrix3D::Multiply(m1, m2), ref3d::Mul(Ref(m1), Ref(m2)), "product", round);
    ExpectSame(m1.TransformPoint(p), ref3d::Point(Ref(p), Ref(m1)), "point", round);
    ExpectSame(m1.TransformDirection(p), ref3d::Direction(Ref(p), Ref(m1)), "direction", round);

    ExpectSame(CMatrix3D::ObjectMatrix(t, rx, ry, rz), ref3d::ObjectMatrix(Ref(t), rx, ry, rz),
               "object", round);
    ExpectSame(CMatrix3D::ObjectMatrixScaled(t, rx, ry, rz, sx, sy, sz),
               ref3d::ObjectMatrixScaled(Ref(t), rx, ry, rz, sx, sy, sz), "scaled object", round);

    CVector3D v = p;
    v.RotateX(a);
    ExpectSame(v, ref3d::Point(Ref(p), ref3d::RotX(a)), "vector rotate x", round);
    // RotateX changed v in place, so it is set back to p before the other turn.
    v = p;
    v.RotateY(a);
    ExpectSame(v, ref3d::Point(Ref(p), ref3d::RotY(a)), "vector rotate y", round);

    ExpectSame(CameraDirection(rx, ry), ref3d::CameraDirection(rx, ry), "camera direction", round);
    const double distance = Uniform(0, 5000);
    ExpectSame(CameraEye(t, distance, rx, ry), ref3d::CameraEye(Ref(t), distance, rx, ry),
               "camera eye", round);
  }
}

TEST(Model3DReference, BuildersMirrorAndQuarterTurnsMatchTheReference) {
  CrtSrand(5802);
  // Both are reused through all rounds, so each builder has to replace the old contents; one that
  // appended would fail the count check.
  CVertices3D v;
  CMesh3D mesh;
  for (int round = 0; round < 300; ++round) {
    const double x = Uniform(0, 500), y = Uniform(0, 500), z = Uniform(0, 500);
    // Zero and negative division counts are included on purpose: the builders must treat them as
    // the reference does. The stair count below, from -2 up, does the same.
    const int nx = Between(-3, 40), nz = Between(-3, 40);
    v.BuildBox(x, y, z, 0xFF112233);
    ExpectSame(v, ref3d::Box(x, y, z), "box", round);
    v.BuildPlane(x, z, nx, nz, 0xFF112233);
    ExpectSame(v, ref3d::Plane(x, z, nx, nz), "plane", round);
    mesh.BuildPlaneFaces(nx, nz);
    const auto faces = ref3d::PlaneFaces(nx, nz);
    ASSERT_EQ(mesh.Count(), int32_t(faces.size())) << "plane faces round " << round;
    for (int32_t i = 0; i < mesh.Count(); ++i) {
      // The faces of a plane are quads, so four indices are compared, in order, which also fixes
      // the winding.
      ASSERT_EQ(mesh[i].num, 4);
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(mesh[i].idx[k], faces[size_t(i)][size_t(k)]) << "plane face " << i;
    }
    // Reaches half a unit past both 0 and 1, so values outside that span are compared as well.
    const double m = Uniform(-0.5, 1.5);
    v.BuildRoof(x, y, z, m, 0xFF112233);
    ExpectSame(v, ref3d::Roof(x, y, z, m), "roof", round);
    const int n = Between(-2, 30);
    v.BuildStairway(x, y / 10, z / 10, n, 0xFF112233);
    ExpectSame(v, ref3d::Stairway(x, y / 10, z / 10, n), "stairway", round);
    const double x0 = Uniform(-100, 100), y0 = Uniform(-100, 100), z0 = Uniform(-100, 100);
    // The extents x, y and z are never negative, so each upper bound is at or above its lower one.
    v.BuildBoxFromBounds(x0, x0 + x, y0, y0 + y, z0, z0 + z, 0xFF112233);
    ExpectSame(v, ref3d::BoxFromBounds(x0, x0 + x, y0, y0 + y, z0, z0 + z), "bounds box", round);

    // A random cloud, mirrored and turned with random flags.
    v.Clear();
    std::vector<ref3d::V3> cloud;
    // Between runs once, in the loop's initialiser, so the cloud has 1 to 20 points and is never
    // empty.
    for (int i = Between(1, 20); i > 0; --i) {
      const CVector3D p = Vec(300);
      v.AddVertex(p.x, p.y, p.z);
      cloud.push_back(Ref(p));
    }
    const bool fx = CrtRand() & 1, fy = CrtRand() & 1, fz = CrtRand() & 1;
    v.Mirror(fx, fy, fz);
    ref3d::Mirror(cloud, fx, fy, fz);
    ExpectSame(v, cloud, "mirror", round);
    const bool tx = CrtRand() & 1, ty = CrtRand() & 1, tz = CrtRand() & 1;
    // Works on the cloud already mirrored above; both lists went through the same steps, so they
    // still correspond point by point.
    v.Rotate90(tx, ty, tz);
    ref3d::Rotate90(cloud, tx, ty, tz);
    ExpectSame(v, cloud, "quarter turns", round);
  }
}

}  // namespace
}  // namespace gesk
