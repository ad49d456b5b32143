// The scene's camera, projection, matrices, picking, drawing order and
// wireframe rules checked against plain restatements on seeded random
// scenes and cameras.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/Scene3D.h"
#include "image/Image32.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;

// Rotations such as rx, ry and rz are in radians. A camera's angle is in degrees, so Proj converts
// half of it with angle / 360 * kPi.
const double kPi = std::acos(-1.0);

// Plain doubles with the arithmetic written out below, so the expected values do not pass through
// CVector3D's own operators.
struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 Of(const CVector3D& v) { return {v.x, v.y, v.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Turns about x: y' = y cos a + z sin a, z' = -y sin a + z cos a.
V3 TurnX(V3 p, double a) {
  // A quarter turn takes (0, 0, 1) to (0, 1, 0). The sign matters, because RefView undoes the
  // camera's pitch by passing the negated angle.
  return {p.x, p.y * std::cos(a) + p.z * std::sin(a), -p.y * std::sin(a) + p.z * std::cos(a)};
}
// Turns about y: x' = x cos a - z sin a, z' = x sin a + z cos a.
V3 TurnY(V3 p, double a) {
  // A quarter turn takes (1, 0, 0) to (0, 0, 1).
  return {p.x * std::cos(a) - p.z * std::sin(a), p.y, p.x * std::sin(a) + p.z * std::cos(a)};
}
// Turns p about the unit axis k by a (row vector times the axis matrix).
V3 TurnAxis(V3 p, V3 k, double a) {
  // The axis-angle rotation matrix holds only for a k of length 1. With k = (0, 0, 1) and a
  // quarter turn, m[0][1] is -1, so (1, 0, 0) goes to (0, -1, 0).
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  const double m[3][3] = {{c + t * k.x * k.x, t * k.x * k.y - k.z * s, t * k.x * k.z + k.y * s},
                          {t * k.x * k.y + k.z * s, c + t * k.y * k.y, t * k.y * k.z - k.x * s},
                          {t * k.x * k.z - k.y * s, t * k.y * k.z + k.x * s, c + t * k.z * k.z}};
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

// The unit vector d is the looking direction, and the eye lies distance behind the target along
// it. With the target at the origin, distance 600, rx -pi/6 and ry 0, d is (0, -0.5, 0.866) and
// the eye is at (0, 300, -519.6).
V3 RefEye(const TCamera3D& c) {
  const V3 d{-std::cos(c.rx) * std::sin(c.ry), std::sin(c.rx), std::cos(c.rx) * std::cos(c.ry)};
  return {c.target.x - c.distance * d.x, c.target.y - c.distance * d.y,
          c.target.z - c.distance * d.z};
}

// World point into camera space.
V3 RefView(const TCamera3D& c, V3 p) {
  // The eye is moved to the origin first, then the yaw is undone, then the pitch; another order
  // would turn about the wrong point or axis. The target always ends at (0, 0, distance). Roll is
  // left out here because Proj applies it on the picture plane.
  const V3 eye = RefEye(c);
  return TurnX(TurnY(Sub(p, eye), -c.ry), -c.rx);
}

// Object point into the world.
V3 RefObject(const CObject3D& o, const TCamera3D& c, V3 p) {
  // A billboard takes the camera's yaw in place of its own, so its own ry has no effect, while rx
  // and rz still count.
  const double ry = o.billboard ? c.ry : o.ry;
  // Only meshes carry a scale. It comes before the turns so that it stretches along the object's
  // own axes.
  if (o.type == CObject3D::kMesh) {
    p.x *= o.mesh.scaleX;
    p.y *= o.mesh.scaleY;
    p.z *= o.mesh.scaleZ;
  }
  // The axis for rz is the object's own z axis after the rx and ry turns, not the world's z. The
  // position is added last, so the turns stay about the object's origin.
  const V3 axis = TurnY(TurnX({0, 0, 1}, o.rx), ry);
  p = TurnAxis(TurnY(TurnX(p, o.rx), ry), axis, o.rz);
  return {p.x + o.position.x, p.y + o.position.y, p.z + o.position.z};
}

// Maps a camera-space point to viewport pixels. Scale, focal and roll are taken once in the
// constructor, so a Proj has to be built after the camera's last change.
struct Proj {
  double scale, focal, roll;
  NRECT vp;
  Proj(const TCamera3D& c, const NRECT& v) : vp(v) {
    // The factors 0.1 and 10 cancel, so the scale is the viewport's diagonal in pixels: 640 x 480
    // gives 64 and 48, then 80 * 10 = 800.
    const double w = v.width * 0.1, h = v.height * 0.1;
    scale = std::sqrt(w * w + h * h) * 10;
    // Angles of 0 and 180 or beyond have no usable tangent here and fall back to a focal of 1, the
    // same as 90 degrees gives.
    focal = (c.angle > 0 && c.angle < 180) ? 1 / std::tan(c.angle / 360 * kPi) : 1.0;
    roll = c.rz;
  }
  CVector2<double> operator()(V3 p) const {
    double x = 0, y = 0;
    // A point at z = 0 keeps x and y at 0 and so lands on the viewport centre instead of dividing
    // by zero. Negative z is not rejected; such points come out mirrored through the centre.
    if (focal != 0 && p.z != 0) {
      x = p.x * focal / p.z;
      y = p.y * focal / p.z;
    }
    // The roll is applied while y still points up. A quarter roll takes (0.1, 0) to (0, 0.1), from
    // right of the centre to above it.
    if (roll != 0) {
      const double rx = x * std::cos(roll) - y * std::sin(roll);
      y = x * std::sin(roll) + y * std::cos(roll);
      x = rx;
    }
    // Pixel rows grow downward, hence the minus for y. Dividing by 2.0 keeps the half pixel: a
    // width of 101 starting at 3 has its centre at 53.5.
    return {vp.x + vp.width / 2.0 + x * scale, vp.y + vp.height / 2.0 - y * scale};
  }
};

TCamera3D RandomCamera(Rng& rng) {
  TCamera3D c;
  // Each value is drawn into its own variable because C++ leaves the order of evaluating function
  // arguments open. Drawn inside the constructor call, the same seed could give different scenes
  // on different compilers.
  const double x = rng.Real(-100, 100);
  const double y = rng.Real(-50, 100);
  const double z = rng.Real(-100, 100);
  c.target = CVector3D(x, y, z);
  c.distance = rng.Real(50, 1500);
  // Negative rx looks down. The range stays short of a quarter turn either way, so the camera
  // never looks straight up or down.
  c.rx = rng.Real(-1.4, 0.3);
  c.ry = rng.Real(-kPi, kPi);
  c.rz = rng.Chance(0.3) ? rng.Real(-0.5, 0.5) : 0;
  // One camera in ten gets 0 or 180 degrees, the two borders of the range where the focal falls
  // back to 1.
  c.angle = rng.Chance(0.1) ? (rng.Chance(0.5) ? 0 : 180) : rng.Real(20, 150);
  c.UpdateEye();
  return c;
}

// A random solid (or camera, or stage) appended to the list.
void AddRandomObject(Rng& rng, CObjects3DList& list, bool allowStage) {
  CObject3D& o = *list.Add();
  // Kinds 0, 1 and 7 to 9 are boxes, so about half the objects are boxes and every other kind
  // turns up about one time in ten.
  const int kind = rng.Int(0, 9);
  switch (kind) {
    case 0:
    case 1: {
      const double x = rng.Real(10, 150);
      const double y = rng.Real(10, 150);
      const double z = rng.Real(10, 150);
      o.SetBox(x, y, z);
      break;
    }
    case 2: {
      const double x = rng.Real(10, 150);
      const double y = rng.Real(10, 100);
      const double z = rng.Real(10, 150);
      const double m = rng.Real(0, 1);
      o.SetRoof(x, y, z, m);
      break;
    }
    case 3: {
      const double x = rng.Real(10, 100);
      const double y = rng.Real(3, 20);
      const double z = rng.Real(3, 20);
      const int stairwayN = rng.Int(1, 6);
      o.SetStairway(x, y, z, stairwayN);
      break;
    }
    case 4: {
      const double x = rng.Real(50, 400);
      const double z = rng.Real(50, 400);
      const int divX = rng.Int(1, 3);
      const int divZ = rng.Int(1, 3);
      o.SetPlane(x, z, divX, divZ);
    }
      // Still part of case 4. When allowStage is false the chance is not drawn at all, so the flag
      // also shifts every later random value.
      o.plane.stage = allowStage && rng.Chance(0.5);
      break;
    case 5: {
      CVertices3D v;
      CMesh3D f;
      const int n = rng.Int(4, 9);
      for (int i = 0; i < n; ++i) {
        const double x = rng.Real(-1, 1);
        const double y = rng.Real(-1, 1);
        const double z = rng.Real(-1, 1);
        v.AddVertex(x, y, z);
      }
      // Corner indices are drawn independently, so a face may repeat a corner or cross itself. The
      // picking and wireframe rules have to agree on such faces too.
      for (int i = 0; i < n; ++i) {
        if (rng.Chance(0.5)) {
          const int a = rng.Int(0, n - 1);
          const int b = rng.Int(0, n - 1);
          const int triangleC = rng.Int(0, n - 1);
          f.AddTriangle(a, b, triangleC);
        } else {
          const int a = rng.Int(0, n - 1);
          const int b = rng.Int(0, n - 1);
          const int quadC = rng.Int(0, n - 1);
          const int d = rng.Int(0, n - 1);
          f.AddQuad(a, b, quadC, d);
        }
      }
      const double sx = rng.Real(20, 150);
      const double sy = rng.Real(20, 150);
      const double sz = rng.Real(20, 150);
      o.SetMesh(v, f, sx, sy, sz);
      break;
    }
    case 6: {
      TCamera3D c = RandomCamera(rng);
      o.SetCamera(c);
      break;
    }
    default: {
      const double x = rng.Real(10, 150);
      const double y = rng.Real(10, 150);
      const double z = rng.Real(10, 150);
      o.SetBox(x, y, z);
      break;
    }
  }
  o.SetColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
  const double x = rng.Real(-200, 200);
  const double y = rng.Real(-30, 60);
  const double z = rng.Real(-200, 200);
  o.position = CVector3D(x, y, z);
  // Half the objects keep rx at exactly 0, and rz likewise, so upright objects are covered as well
  // as tumbled ones.
  o.rx = rng.Chance(0.5) ? rng.Real(-kPi, kPi) : 0;
  o.ry = rng.Real(-kPi, kPi);
  o.rz = rng.Chance(0.5) ? rng.Real(-kPi, kPi) : 0;
  o.billboard = rng.Chance(0.15);
  o.visible = !rng.Chance(0.1);
  o.divlong = rng.Int(1, 12);
  o.divshort = rng.Int(1, 12);
}

// The list is declared before the scene that is given its address, so it is destroyed after it.
// The constructor needs at least one object, since the current index is drawn from 0 to objects -
// 1.
struct RandomScene {
  CObjects3DList list;
  CScene3D scene;
  RandomScene(Rng& rng, int objects) {
    scene.SetObjects(&list);
    for (int i = 0; i < objects; ++i) AddRandomObject(rng, list, true);
    list.SetCurrent(rng.Int(0, objects - 1));
    scene.GetCamera() = RandomCamera(rng);
  }
};

TEST(Scene3DReference, CameraViewObjectMatricesAndProjection) {
  Rng rng(5901);
  for (int n = 0; n < Cases(300); ++n) {
    RandomScene s(rng, 3);
    const TCamera3D& c = s.scene.GetCamera();
    const V3 eye = RefEye(c);
    ASSERT_NEAR(c.eye.x, eye.x, 1e-6);
    ASSERT_NEAR(c.eye.y, eye.y, 1e-6);
    ASSERT_NEAR(c.eye.z, eye.z, 1e-6);
    const int vpX = rng.Int(-50, 50);
    const int vpY = rng.Int(-50, 50);
    const int w = rng.Int(1, 900);
    const int h = rng.Int(1, 900);
    const NRECT vp(vpX, vpY, w, h);
    s.scene.SetViewport(vp);
    const Proj proj(c, vp);
    ASSERT_NEAR(s.scene.GetScale(), proj.scale, 1e-9);
    ASSERT_NEAR(s.scene.GetFocal(), proj.focal, 1e-9) << c.angle;

    const CMatrix3D view = s.scene.GetViewMatrix();
    for (int i = 0; i < s.list.GetObject3DCount(); ++i) {
      const CObject3D& o = *s.list.GetObject3DAt(i);
      const CMatrix3D object = s.scene.GetObjectMatrix(o);
      // The point is in the object's own space and kept small, because a mesh multiplies it by a
      // scale of up to 150 before the 1e-6 comparison.
      const V3 p{rng.Real(-2, 2), rng.Real(-2, 2), rng.Real(-2, 2)};
      const V3 world = RefObject(o, c, p);
      const CVector3D got = object.TransformPoint(CVector3D(p.x, p.y, p.z));
      ASSERT_NEAR(got.x, world.x, 1e-6) << "type " << o.type << " case " << n;
      ASSERT_NEAR(got.y, world.y, 1e-6);
      ASSERT_NEAR(got.z, world.z, 1e-6);
      const V3 cam = RefView(c, world);
      const CVector3D gotCam = view.TransformPoint(got);
      ASSERT_NEAR(gotCam.x, cam.x, 1e-6);
      ASSERT_NEAR(gotCam.y, cam.y, 1e-6);
      ASSERT_NEAR(gotCam.z, cam.z, 1e-6);
      const CVector2<double> want = proj(cam);
      const CVector2<double> screen = s.scene.Project(gotCam);
      // The tolerance grows with the coordinate, since a point close to the camera plane is
      // divided by a tiny z and may land millions of pixels away.
      ASSERT_NEAR(screen.x, want.x, 1e-6 * (1 + std::fabs(want.x)));
      ASSERT_NEAR(screen.y, want.y, 1e-6 * (1 + std::fabs(want.y)));
    }
  }
  // A point on the camera plane lands on the viewport centre.
  CScene3D scene;
  scene.SetViewport(NRECT(3, 4, 101, 51));
  const CVector2<double> centre = scene.Project(CVector3D(7, -9, 0));
  EXPECT_DOUBLE_EQ(centre.x, 3 + 50.5);
  EXPECT_DOUBLE_EQ(centre.y, 4 + 25.5);
}

TEST(Scene3DReference, NearPlaneCut) {
  Rng rng(5902);
  CScene3D scene;
  // An end exactly on the plane counts as in front of it.
  {
    // The near plane is at z = 2. Here a sits on it and b is behind it, so b moves by t = (2 - 1)
    // / (2 - 1) = 1, the whole way to a.
    CVector3D a(4, 4, 2), b(0, 0, 1);
    EXPECT_EQ(scene.ClipToNear(a, b), 1);
    EXPECT_EQ(b.z, 2);
    EXPECT_EQ(b.x, 4);
    CVector3D c(0, 0, 1.999), d(0, 0, 1);
    EXPECT_EQ(scene.ClipToNear(c, d), 0);
  }
  for (int n = 0; n < Cases(500); ++n) {
    // Depths from -3 to 6 straddle the plane, so the cases reach segments kept whole, cut at
    // either end and rejected.
    const V3 a0{rng.Real(-50, 50), rng.Real(-50, 50), rng.Real(-3, 6)};
    const V3 b0{rng.Real(-50, 50), rng.Real(-50, 50), rng.Real(-3, 6)};
    CVector3D a(a0.x, a0.y, a0.z), b(b0.x, b0.y, b0.z);
    const int32_t got = scene.ClipToNear(a, b);
    const double nz = 2.0;
    if (a0.z < nz && b0.z < nz) {
      EXPECT_EQ(got, 0);
      continue;
    }
    ASSERT_EQ(got, 1);
    V3 wa = a0, wb = b0;
    if (!(a0.z >= nz && b0.z >= nz)) {
      // Exactly one end is behind the plane here, so the end with the smaller z moves and the
      // divisor cannot be zero. From (0, 0, 1) to (4, 2, 3), t is 0.5 and the cut lies at (2, 1,
      // 2).
      V3& moved = a0.z < b0.z ? wa : wb;
      const V3& fixed = a0.z < b0.z ? b0 : a0;
      const double t = (nz - moved.z) / (fixed.z - moved.z);
      moved = {moved.x + (fixed.x - moved.x) * t, moved.y + (fixed.y - moved.y) * t, nz};
    }
    EXPECT_NEAR(a.x, wa.x, 1e-9);
    EXPECT_NEAR(a.y, wa.y, 1e-9);
    EXPECT_NEAR(a.z, wa.z, 1e-9);
    EXPECT_NEAR(b.x, wb.x, 1e-9);
    EXPECT_NEAR(b.y, wb.y, 1e-9);
    EXPECT_NEAR(b.z, wb.z, 1e-9);
  }
}

// The nearest face under the point wins; the stage (or -1) when none.
int32_t RefPick(CScene3D& scene, const NRECT& vp, int32_t x, int32_t y) {
  const CObjects3DList& list = *scene.GetObjects();
  const TCamera3D& c = scene.GetCamera();
  const Proj proj(c, vp);
  double best = 1e300;
  int32_t found = -1;
  for (int i = 0; i < list.GetObject3DCount(); ++i) {
    const CObject3D& o = *list.GetObject3DAt(i);
    // Stages are passed over here, so any solid under the point beats a stage even when the stage
    // is nearer.
    if (!o.visible || o.type == CObject3D::kCamera || o.IsStage()) continue;
    for (int f = 0; f < o.faces.Count(); ++f) {
      const CFace3D& face = o.faces[f];
      if (face.num != 3 && face.num != 4) continue;
      std::vector<V3> cam;
      std::vector<CVector2<double>> pts;
      double depth = 0;
      for (int k = 0; k < face.num; ++k) {
        cam.push_back(RefView(c, RefObject(o, c, Of(o.vertices[face.idx[k]].pos))));
        depth += cam.back().z;
        pts.push_back(proj(cam.back()));
      }
      depth /= face.num;
      // The near test looks at the mean depth of the corners, not at each one: depths 1, 1, 4, 4
      // average 2.5 and stay in. The strict comparison lets the earlier face win a tie, and the
      // negated form also drops a depth that is not a number.
      if (!(depth < best && depth >= 2.0)) continue;
      // The point is inside when it lies on the same side of every edge. Both windings count, so
      // back faces can be picked. In the square from (0, 0) to (10, 10), point (5, 5) gives four
      // positive signs, while (10, 5) lies on an edge, gives only three and misses.
      int pos = 0, neg = 0;
      for (int k = 0; k < face.num; ++k) {
        const CVector2<double>& v = pts[size_t(k)];
        const CVector2<double>& w = pts[size_t((k + 1) % face.num)];
        const double cross = (v.x - x) * (w.y - v.y) - (v.y - y) * (w.x - v.x);
        pos += cross > 0;
        neg += cross < 0;
      }
      if (pos == face.num || neg == face.num) {
        best = depth;
        found = i;
      }
    }
  }
  if (found >= 0) return found;
  // Reached only when no solid was hit. The first stage in list order answers wherever the point
  // is, without testing its faces.
  for (int i = 0; i < list.GetObject3DCount(); ++i)
    if (list.GetObject3DAt(i)->IsStage()) return i;
  return -1;
}

TEST(Scene3DReference, PickTakesTheNearestFaceUnderThePoint) {
  Rng rng(5903);
  int hits = 0, stages = 0;
  for (int n = 0; n < Cases(120); ++n) {
    RandomScene s(rng, rng.Int(1, 7));
    TCamera3D& c = s.scene.GetCamera();
    c.distance = rng.Real(200, 900);
    if (rng.Chance(0.3)) {  // the eye close to an object, some faces about the near plane
      c.target = s.list.GetObject3DAt(0)->position;
      c.distance = rng.Real(0.5, 60);
    }
    // Target and distance were changed after RandomCamera had set the eye, so the stored eye must
    // be brought up to date. RefEye works from those fields directly.
    c.UpdateEye();
    const int w = rng.Int(100, 640);
    const int h = rng.Int(100, 480);
    const NRECT vp(0, 0, w, h);
    for (int k = 0; k < 40; ++k) {
      // The ranges include their upper ends, so points one pixel past the right and bottom borders
      // are tried as well.
      const int32_t x = rng.Int(vp.x, vp.x + vp.width), y = rng.Int(vp.y, vp.y + vp.height);
      const int32_t want = RefPick(s.scene, vp, x, y);
      ASSERT_EQ(s.scene.Pick(vp, x, y), want) << "case " << n << " at " << x << "," << y;
      if (want >= 0) hits += !s.list.GetObject3DAt(want)->IsStage();
      if (want >= 0) stages += s.list.GetObject3DAt(want)->IsStage();
    }
  }
  EXPECT_GT(hits, 100);  // the random scenes do put objects under the points
  // A small box right before the eye lies wholly in front of the near plane:
  // the box behind it is picked.
  CObjects3DList list;
  CScene3D scene;
  scene.SetObjects(&list);
  TCamera3D& c = scene.GetCamera();
  c.rx = 0;
  c.UpdateEye();  // the eye at z -600, looking along +z
  list.Add()->SetBox(1, 1, 1);
  // The box's position is one unit in front of the eye and the box is one unit deep, so its faces
  // average less than the near depth of 2.
  list.GetObject3DAt(0)->position = CVector3D(0, -0.5, -599);
  list.Add()->SetBox(100, 100, 100);
  list.GetObject3DAt(1)->position = CVector3D(0, -50, 0);
  EXPECT_EQ(scene.Pick(NRECT(0, 0, 640, 480), 320, 240), 1);
  EXPECT_GT(stages, 20);
}

// The whole render against the objects drawn one by one in the order of
// descending camera-space depth of their positions (the stage first).
TEST(Scene3DReference, ObjectsAreDrawnFarthestFirst) {
  Rng rng(5904);
  for (int n = 0; n < Cases(60); ++n) {
    RandomScene s(rng, rng.Int(2, 8));
    // Looking steeply down keeps the horizon off the picture.
    TCamera3D& c = s.scene.GetCamera();
    c.rx = rng.Real(-1.45, -1.1);
    c.rz = 0;
    c.angle = 90;
    c.distance = rng.Real(300, 900);
    c.UpdateEye();
    const NRECT vp(0, 0, 320, 240);
    CImage32 whole(320, 240), shadow(320, 240), oneByOne(320, 240);
    whole.Fill(0xFFFFFFFF);
    oneByOne.Fill(0xFFFFFFFF);
    s.scene.SetShadowing(false);
    s.scene.Render(whole, shadow, vp);

    std::vector<std::pair<double, int>> order;
    for (int i = 0; i < s.list.GetObject3DCount(); ++i) {
      const CObject3D& o = *s.list.GetObject3DAt(i);
      // The key runs the position itself through the object's matrix, so
      // an object far from the origin counts its offset twice.
      const double key = o.IsStage() ? 999999999.9 : RefView(c, RefObject(o, c, Of(o.position))).z;
      order.push_back({key, i});
    }
    // Only the depth is compared and the sort is stable, so objects at equal depth keep their list
    // order. That decides the order of several stages, which share one key.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const int32_t current = s.list.GetActiveIndex();
    for (const auto& [key, i] : order) {
      const CObject3D& o = *s.list.GetObject3DAt(i);
      s.scene.RenderObject(oneByOne, vp, o, i == current);
      // A selected mesh also gets its bounding box, drawn straight after it and before any nearer
      // object, which may still paint over it.
      if (i == current && o.type == CObject3D::kMesh) {
        CObject3D box;
        // The extents are multiplied by the scale here because the helper object is a box, and the
        // object transform scales only meshes.
        box.BuildBoundsBox(o.mesh.minX * o.mesh.scaleX, o.mesh.maxX * o.mesh.scaleX,
                           o.mesh.minY * o.mesh.scaleY, o.mesh.maxY * o.mesh.scaleY,
                           o.mesh.minZ * o.mesh.scaleZ, o.mesh.maxZ * o.mesh.scaleZ);
        box.position = o.position;
        box.rx = o.rx;
        box.ry = o.ry;
        box.rz = o.rz;
        box.billboard = o.billboard;
        box.SetColor(o.GetColor());
        s.scene.RenderObject(oneByOne, vp, box, true);
      }
    }
    int differ = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) differ += whole.GetPixel(x, y) != oneByOne.GetPixel(x, y);
    ASSERT_EQ(differ, 0) << "case " << n;
  }
}

// An axis wins only when strictly longest, so a tie counts as z: a difference of (5, 5, 0) gives
// 2.
int DominantRef(V3 a, V3 b) {
  const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y), dz = std::fabs(b.z - a.z);
  if (dx > dy && dx > dz) return 0;
  if (dy > dx && dy > dz) return 1;
  return 2;
}

// Allows each channel, alpha included, to be off by one for rounding. The channels become int
// first, as an unsigned difference would wrap around.
bool CloseColours(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1) return false;
  return true;
}

// Moves each colour channel amount / 255 of the way to 255, rounding down, and makes the result
// opaque. With 196, a channel of 0 becomes 196, 100 becomes 219 and 255 stays.
uint32_t TowardWhite(uint32_t c, int amount) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int v = int((c >> shift) & 255);
    out |= uint32_t(v + (255 - v) * amount / 255) << shift;
  }
  return out;
}

// One object's wireframe against its faces drawn edge by edge with the
// grid rule restated: culling, edge thickness, fade and which side takes
// the long and which the short division count.
TEST(Scene3DReference, WireframeEdgesGridAndCulling) {
  Rng rng(5905);
  for (int n = 0; n < Cases(200); ++n) {
    RandomScene s(rng, 1);
    CObject3D& o = *s.list.GetObject3DAt(0);
    if (o.type == CObject3D::kCamera || !o.visible) continue;
    // Random sides are hardly ever equal, so some boxes are forced to have square faces to reach
    // the equal-length rule below.
    if (rng.Chance(0.3)) o.SetBox(80, 80, rng.Chance(0.5) ? 80 : 40);  // equal sides
    const double positionX = rng.Real(-60, 60);
    const double positionY = rng.Real(-30, 30);
    const double positionZ = rng.Real(-60, 60);
    o.position = CVector3D(positionX, positionY, positionZ);
    const bool selected = rng.Chance(0.5);
    s.scene.SetCulling(rng.Chance(0.5));
    const bool fade = rng.Chance(0.5);
    s.scene.SetFadeOthers(fade);
    s.scene.SetCollectVanishing(false);
    const NRECT vp(0, 0, 300, 220);
    CImage32 got(300, 220), want(300, 220);
    got.Fill(0xFFFFFFFF);
    want.Fill(0xFFFFFFFF);
    s.scene.RenderObject(got, vp, o, selected);

    // Project and DrawLine3D below depend on the scene's viewport, so it is set here instead of
    // relying on the RenderObject call.
    s.scene.SetViewport(vp);
    const uint32_t colour = o.GetColor();
    const bool mesh = o.type == CObject3D::kMesh;
    const CVertices3D& verts = o.vertices;
    for (int f = 0; f < o.faces.Count(); ++f) {
      const CFace3D& face = o.faces[f];
      std::vector<V3> p;
      // (the matrices were checked above; the same product keeps the
      // pixels exact)
      const CMatrix3D m = s.scene.GetObjectMatrix(o) * s.scene.GetViewMatrix();
      for (int k = 0; k < face.num; ++k) p.push_back(Of(m.TransformPoint(verts[face.idx[k]].pos)));
      // Culling applies to boxes, roofs and meshes. Planes and stairways are drawn from both sides
      // whatever the setting.
      if (s.scene.GetCulling() &&
          (o.type == CObject3D::kBox || o.type == CObject3D::kRoof || mesh)) {
        std::vector<CVector2<double>> q;
        for (int k = 0; k < 3; ++k) {
          const V3& v = p[size_t(k)];
          q.push_back(s.scene.Project(CVector3D(v.x, v.y, v.z)));
        }
        // orientation by hand: the sign of the sum of the three turns
        double sum = 0;
        // The first three corners decide the facing. Corners (0, 0), (10, 0), (10, 10) give three
        // positive turns and the face is kept; the reverse order gives -3 and it is skipped. A
        // face seen edge-on sums to 0 and is still drawn.
        for (int k = 0; k < 3; ++k) {
          const CVector2<double>& a = q[size_t(k)];
          const CVector2<double>& b = q[size_t((k + 1) % 3)];
          const CVector2<double>& d = q[size_t((k + 2) % 3)];
          const double cross = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
          sum += (cross > 0) - (cross < 0);
        }
        if (sum < 0) continue;
      }
      auto toC = [](V3 v) { return CVector3D(v.x, v.y, v.z); };
      for (int k = 0; k < face.num; ++k)
        s.scene.DrawLine3D(want, toC(p[size_t(k)]), toC(p[size_t((k + 1) % face.num)]), colour,
                           mesh ? 1 : 2);
      // Only four-cornered faces get a grid, and meshes show bare edges.
      if (face.num != 4 || mesh) continue;
      int32_t nL = std::clamp(o.divlong, 1, 1000), nS = std::clamp(o.divshort, 1, 1000);
      // At first nL, from divlong, cuts side 0-1 and nS cuts side 1-2. When 1-2 is longer the
      // counts are swapped, so the longer side takes the long count.
      const double l01 = Len(Sub(p[0], p[1])), l12 = Len(Sub(p[1], p[2]));
      if (l12 > l01) std::swap(nL, nS);
      if (std::fabs(l12 - l01) < 0.1) {
        // The object's own vertices are used here, before any turn, so that each side can be
        // matched to one of the object's axes.
        const V3 a = Of(verts[face.idx[0]].pos), b = Of(verts[face.idx[1]].pos),
                 d = Of(verts[face.idx[2]].pos);
        const int u = DominantRef(a, b), v = DominantRef(b, d);
        // Finds the axis the face looks along: sides on 0 and 2 leave 1. Two values at most are
        // ruled out, so the loop ends by 2. Both counts then become divlong if this is the short
        // axis and there is no flat axis, otherwise divshort.
        int third = 0;
        while (third == u || third == v) ++third;
        // A square face takes one count whichever side came out longer
        // (the lengths may differ only by rounding).
        nL = nS = std::clamp(
            third == verts.GetShortAxis() && verts.GetFlatAxis() == -1 ? o.divlong : o.divshort, 1,
            1000);
      }
      // The opposite side is passed as 3 then 2, so that corner 0 is paired with 3 and 1 with 2;
      // swapped, the lines would cross. A count of n gives n - 1 inner lines, so 1 draws nothing.
      if (nL > 1)
        s.scene.DrawGridLines(want, toC(p[0]), toC(p[1]), toC(p[3]), toC(p[2]), colour, nL);
      if (nS > 1)
        s.scene.DrawGridLines(want, toC(p[1]), toC(p[2]), toC(p[0]), toC(p[3]), colour, nS);
    }
    // With fade on an unselected object's colour is lightened; compare the
    // shapes and the lightened colour separately.
    const bool faded = !selected && fade;
    const uint32_t light = TowardWhite(colour, 196);
    int differ = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 300; ++x) {
        const uint32_t g = got.GetPixel(x, y), w = want.GetPixel(x, y);
        // Without fading the two pictures must match pixel for pixel. With it, both must leave the
        // same pixels white, and the lightened colour is checked only where the reference has the
        // full colour, not on blended edge pixels.
        if (!faded) {
          differ += g != w;
        } else if ((w == 0xFFFFFFFF) != (g == 0xFFFFFFFF)) {
          ++differ;
        } else if (w == colour) {
          differ += !CloseColours(g, light);
        }
      }
    ASSERT_EQ(differ, 0) << "case " << n << " type " << o.type << " selected " << selected;
  }
}

}  // namespace
}  // namespace gesk
