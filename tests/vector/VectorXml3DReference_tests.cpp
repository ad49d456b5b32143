// Random 3D scenes written into the vector objects' XML and read back,
// checked field by field against what the element keeps: six significant
// digits of every real, camera colours and placement left out, plane
// divisions back to 1, the current object never a camera.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "document/Scene3D.h"
#include "support/ReferenceRandom.h"
#include "vector/VectorObjectsFixture.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;
using vector_test::Page;

// Rounding to six significant digits moves a value by at most 5e-6 of itself, and the factor 1e-5
// allows twice that. For 123456.7 written as 123457 the error is 0.3 and the limit about 1.2. With
// a wanted 0 only the tiny constant remains, so a zero must come back as zero.
bool Near6(double got, double want) {
  return std::fabs(got - want) <= std::fabs(want) * 1e-5 + 1e-300;
}

// A macro, so that a failure names the line and the expressions of the caller. The arguments are
// evaluated again for the message, so they must have no side effects.
#define EXPECT_NEAR6(got, want) \
  EXPECT_TRUE(Near6((got), (want))) << #got << " " << (got) << " " << (want)

// Mixes exact zeros, large values, values spread over many powers of ten and everyday ones, since
// each is written differently with six digits. The draws 3 and 4 share the default.
double AnyReal(Rng& rng) {
  switch (rng.Int(0, 4)) {
    case 0:
      return 0.0;
    case 1:
      return rng.Real(-1e6, 1e6);
    case 2: {
      // The two draws are separate statements because C++ does not fix the order in which the
      // operands of a product are evaluated. In one expression, compilers could swap them and the
      // same seed would give other scenes. The named x, y and z below are drawn one by one for the
      // same reason.
      const double first = rng.Real(-1, 1);
      const auto second = std::pow(10.0, rng.Int(-12, 12));
      return first * second;
    }
    default:
      return rng.Real(-500, 500);
  }
}

void FillRandom(Rng& rng, CMangaVector& v) {
  // Comes first, because the camera and the object list filled below belong to the scene it sets
  // up.
  v.Set3DScene("scene" + std::to_string(rng.Int(0, 99)));
  const int x = rng.Int(-5000, 5000);
  const int y = rng.Int(-5000, 5000);
  const int w = rng.Int(0, 9000);
  const int h = rng.Int(0, 9000);
  v.GetRect() = NRECT(x, y, w, h);
  CScene3D& scene = v.GetCamera3D();
  scene.SetCulling(rng.Chance(0.5));
  scene.SetShadowing(rng.Chance(0.5));
  TCamera3D& c = scene.GetCamera();
  const double targetX = AnyReal(rng);
  const double targetY = AnyReal(rng);
  const double targetZ = AnyReal(rng);
  c.target = CVector3D(targetX, targetY, targetZ);
  c.distance = AnyReal(rng);
  c.rx = AnyReal(rng);
  c.ry = AnyReal(rng);
  c.rz = AnyReal(rng);
  c.angle = AnyReal(rng);
  // Called once target, distance and angles are all set, so that whatever it derives comes from
  // the final values.
  c.UpdateEye();
  CObjects3DList& list = *v.GetObjects3D();
  for (int i = 0; i < 5; ++i) list.counters[i] = rng.Int(-100, 100000);
  // May be 0, so scenes without objects are covered too.
  const int n = rng.Int(0, 9);
  for (int i = 0; i < n; ++i) {
    CObject3D& o = *list.Add();
    // 0 to 5 each choose a type, and 6 leaves the object as Add made it.
    switch (rng.Int(0, 6)) {
      case 0: {
        TCamera3D cam;
        const double x = AnyReal(rng);
        const double y = AnyReal(rng);
        const double z = AnyReal(rng);
        cam.target = CVector3D(x, y, z);
        cam.distance = AnyReal(rng);
        cam.rx = AnyReal(rng);
        cam.ry = AnyReal(rng);
        cam.rz = AnyReal(rng);
        cam.angle = AnyReal(rng);
        o.SetCamera(cam);
        // Set on the object after SetCamera, so that the call cannot replace it.
        o.camera.defaultCamera = rng.Chance(0.5);
        break;
      }
      case 1: {
        const double x = AnyReal(rng);
        const double y = AnyReal(rng);
        const double z = AnyReal(rng);
        o.SetBox(x, y, z);
        break;
      }
      case 2: {
        const double x = AnyReal(rng);
        const double z = AnyReal(rng);
        // Counts above 1 are drawn so that the expected return to 1 is a real change and not what
        // went in.
        const int divX = rng.Int(1, 5);
        const int divZ = rng.Int(1, 5);
        o.SetPlane(x, z, divX, divZ);
      }
        // Still part of case 2: the braces above only limit the scope of its locals, and the break
        // below ends the case.
        o.plane.stage = rng.Chance(0.5);
        break;
      case 3: {
        const double x = AnyReal(rng);
        const double y = AnyReal(rng);
        const double z = AnyReal(rng);
        const double m = AnyReal(rng);
        o.SetRoof(x, y, z, m);
        break;
      }
      case 4: {
        const double x = AnyReal(rng);
        const double y = AnyReal(rng);
        const double z = AnyReal(rng);
        // Zero steps are allowed, and the face check in the test then expects 0.
        const int stairwayN = rng.Int(0, 30);
        o.SetStairway(x, y, z, stairwayN);
        break;
      }
      case 5: {
        CVertices3D vs;
        CMesh3D fs;
        const int nv = rng.Int(3, 12);
        for (int k = 0; k < nv; ++k) {
          const double x = AnyReal(rng);
          const double y = AnyReal(rng);
          const double z = AnyReal(rng);
          vs.AddVertex(x, y, z);
        }
        // The number of faces is drawn once, in the loop's initialiser. With 0 the mesh has
        // vertices but no faces.
        for (int k = rng.Int(0, 10); k > 0; --k) {
          if (rng.Chance(0.5)) {
            // Corners stay within the vertices just added but may repeat, so a face can name one
            // vertex twice. It still has to come back index for index.
            const int triangleA = rng.Int(0, nv - 1);
            const int b = rng.Int(0, nv - 1);
            const int triangleC = rng.Int(0, nv - 1);
            fs.AddTriangle(triangleA, b, triangleC);
          } else {
            const int quadA = rng.Int(0, nv - 1);
            const int b = rng.Int(0, nv - 1);
            const int quadC = rng.Int(0, nv - 1);
            const int d = rng.Int(0, nv - 1);
            fs.AddQuad(quadA, b, quadC, d);
          }
        }
        // Drawn from 1 upwards and not with AnyReal, so a mesh size is neither zero nor negative.
        const double sx = rng.Real(1, 500);
        const double sy = rng.Real(1, 500);
        const double sz = rng.Real(1, 500);
        o.SetMesh(vs, fs, sx, sy, sz);
        break;
      }
      default:
        break;  // a new object's own type
    }
    // Three in ten names, on average, mix a non-ASCII letter with the characters XML reserves; the
    // others are told apart by index.
    o.name = rng.Chance(0.3) ? std::string("\x82\xA0 &<\"'") : "o" + std::to_string(i);
    // A draw ends at 0x7FFFFFFF, so it is doubled and the lowest bit drawn separately to cover all
    // 32 bits: 0x7FFFFFFF * 2 + 1 is 0xFFFFFFFF.
    const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2u;
    const uint32_t second = uint32_t(rng.Int(0, 1));
    o.SetColor(first + second);
    o.SetVisible(rng.Chance(0.7));
    o.billboard = rng.Chance(0.3);
    const double x = AnyReal(rng);
    const double y = AnyReal(rng);
    const double z = AnyReal(rng);
    o.position = CVector3D(x, y, z);
    o.rx = AnyReal(rng);
    o.ry = AnyReal(rng);
    o.rz = AnyReal(rng);
    o.divlong = rng.Int(1, 1000);
    o.divshort = rng.Int(1, 1000);
  }
  // An empty scene has no index to choose, and the range would run from 0 to -1. The choice may
  // fall on a camera as well.
  if (n > 0) list.SetCurrent(rng.Int(0, n - 1));
}

TEST(VectorXml3DReference, RandomScenesRoundTrip) {
  // One generator with a fixed seed serves all cases, so a failing case comes up again in the next
  // run. Its scene depends on the draws of the cases before it, so it cannot be built alone.
  Rng rng(5910);
  for (int n = 0; n < Cases(150); ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    Page page;
    CMangaVector& a = page.Add();
    FillRandom(rng, a);
    TiXmlElement root("VL");
    WriteVectorObjects(*page.layer, root, nullptr, "");
    TiXmlDocument xml;
    // TinyXML inserts a copy of the element, so root may stay a local. The tree goes to the reader
    // in memory, without becoming text, so the escaping of names is not tested here.
    xml.InsertEndChild(root);
    Page other;
    ASSERT_TRUE(ReadVectorFileXml(*other.layer, xml, nullptr, nullptr));
    ASSERT_EQ(other.Objects().GetCount(), 1);
    CMangaVector& b = other.At(0);
    ASSERT_EQ(b.GetType(), 31);
    EXPECT_EQ(b.GetName(), a.GetName());
    EXPECT_EQ(b.GetRect(), a.GetRect());
    const CScene3D &sa = a.GetCamera3D(), &sb = b.GetCamera3D();
    EXPECT_EQ(sb.GetCulling(), sa.GetCulling());
    EXPECT_EQ(sb.GetShadowing(), sa.GetShadowing());
    const TCamera3D &ca = sa.GetCamera(), &cb = sb.GetCamera();
    EXPECT_NEAR6(cb.target.x, ca.target.x);
    EXPECT_NEAR6(cb.target.y, ca.target.y);
    EXPECT_NEAR6(cb.target.z, ca.target.z);
    EXPECT_NEAR6(cb.distance, ca.distance);
    EXPECT_NEAR6(cb.rx, ca.rx);
    EXPECT_NEAR6(cb.ry, ca.ry);
    EXPECT_NEAR6(cb.rz, ca.rz);
    EXPECT_NEAR6(cb.angle, ca.angle);

    const CObjects3DList &la = *a.GetObjects3D(), &lb = *b.GetObjects3D();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lb.counters[i], la.counters[i]);
    // The loop below takes objects from both lists by the same index, so unequal counts must end
    // the test here.
    ASSERT_EQ(lb.GetObject3DCount(), la.GetObject3DCount());
    const int count = la.GetObject3DCount();
    if (count > 0) {
      // The last object read is current, unless it is a camera.
      const bool lastIsCamera = la.GetObject3DAt(count - 1)->type == CObject3D::kCamera;
      // The index chosen by FillRandom plays no part: three objects give 2, or 0 if the third is a
      // camera.
      EXPECT_EQ(lb.GetActiveIndex(), lastIsCamera ? 0 : count - 1);
    }
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      const CObject3D &p = *la.GetObject3DAt(i), &q = *lb.GetObject3DAt(i);
      EXPECT_EQ(q.type, p.type);
      EXPECT_EQ(q.name, p.name);
      EXPECT_EQ(q.visible, p.visible);
      EXPECT_EQ(q.billboard, p.billboard);
      if (p.type == CObject3D::kCamera) {
        // The same colour is expected for all cameras, whatever FillRandom gave them.
        EXPECT_EQ(q.color, 0xFFFF0000u);
        EXPECT_EQ(q.camera.defaultCamera, p.camera.defaultCamera);
        EXPECT_NEAR6(q.camera.target.x, p.camera.target.x);
        EXPECT_NEAR6(q.camera.target.y, p.camera.target.y);
        EXPECT_NEAR6(q.camera.target.z, p.camera.target.z);
        EXPECT_NEAR6(q.camera.distance, p.camera.distance);
        EXPECT_NEAR6(q.camera.rx, p.camera.rx);
        EXPECT_NEAR6(q.camera.ry, p.camera.ry);
        EXPECT_NEAR6(q.camera.rz, p.camera.rz);
        EXPECT_NEAR6(q.camera.angle, p.camera.angle);
        EXPECT_EQ(q.position, CVector3D());  // no placement on a camera
        // Skips the colour, rotation and division checks, which do not hold for a camera.
        continue;
      }
      // The alpha drawn is not kept: 0x12345678 comes back as 0xFF345678.
      EXPECT_EQ(q.color, p.color | 0xFF000000u);
      EXPECT_NEAR6(q.position.x, p.position.x);
      EXPECT_NEAR6(q.position.y, p.position.y);
      EXPECT_NEAR6(q.position.z, p.position.z);
      EXPECT_NEAR6(q.rx, p.rx);
      EXPECT_NEAR6(q.ry, p.ry);
      EXPECT_NEAR6(q.rz, p.rz);
      EXPECT_EQ(q.divlong, p.divlong);
      EXPECT_EQ(q.divshort, p.divshort);
      switch (p.type) {
        case CObject3D::kBox:
          EXPECT_NEAR6(q.box.x, p.box.x);
          EXPECT_NEAR6(q.box.y, p.box.y);
          EXPECT_NEAR6(q.box.z, p.box.z);
          // The corners are not compared one by one; their number shows that the reader built the
          // box's geometry and did not just store its sizes.
          EXPECT_EQ(q.vertices.Count(), 8);
          break;
        case CObject3D::kPlane:
          EXPECT_NEAR6(q.plane.x, p.plane.x);
          EXPECT_NEAR6(q.plane.z, p.plane.z);
          EXPECT_EQ(q.plane.divX, 1);
          EXPECT_EQ(q.plane.divZ, 1);
          EXPECT_EQ(q.plane.stage, p.plane.stage);
          // Follows from the divisions: one by one leaves a single face, however finely the source
          // was divided.
          EXPECT_EQ(q.faces.Count(), 1);
          break;
        case CObject3D::kRoof:
          EXPECT_NEAR6(q.roof.x, p.roof.x);
          EXPECT_NEAR6(q.roof.y, p.roof.y);
          EXPECT_NEAR6(q.roof.z, p.roof.z);
          EXPECT_NEAR6(q.roof.m, p.roof.m);
          break;
        case CObject3D::kStairway:
          EXPECT_NEAR6(q.stairway.x, p.stairway.x);
          EXPECT_NEAR6(q.stairway.y, p.stairway.y);
          EXPECT_NEAR6(q.stairway.z, p.stairway.z);
          EXPECT_EQ(q.stairway.n, p.stairway.n);
          // Each step gives two faces, so 30 steps give 60.
          EXPECT_EQ(q.faces.Count(), 2 * p.stairway.n);
          break;
        case CObject3D::kMesh:
          EXPECT_NEAR6(q.mesh.sizeX, p.mesh.sizeX);
          EXPECT_NEAR6(q.mesh.sizeY, p.mesh.sizeY);
          EXPECT_NEAR6(q.mesh.sizeZ, p.mesh.sizeZ);
          ASSERT_EQ(q.vertices.Count(), p.vertices.Count());
          for (int k = 0; k < p.vertices.Count(); ++k) {
            EXPECT_NEAR6(q.vertices[k].pos.x, p.vertices[k].pos.x);
            EXPECT_NEAR6(q.vertices[k].pos.y, p.vertices[k].pos.y);
            EXPECT_NEAR6(q.vertices[k].pos.z, p.vertices[k].pos.z);
          }
          ASSERT_EQ(q.faces.Count(), p.faces.Count());
          for (int k = 0; k < p.faces.Count(); ++k) {
            // The number of corners used, so the loop below compares only those entries of idx, in
            // order.
            EXPECT_EQ(q.faces[k].num, p.faces[k].num);
            for (int j = 0; j < p.faces[k].num; ++j)
              EXPECT_EQ(q.faces[k].idx[j], p.faces[k].idx[j]);
          }
          break;
        // Other types have no measures of their own here; the common fields above are their whole
        // check.
        default:
          break;
      }
    }
  }
}

}  // namespace
}  // namespace gesk
