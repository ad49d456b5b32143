/*
 * Checks the geometry builders by position and by corner index, then turning, mirroring, bounds
 * and normals. A vertex list and a face list are built by separate calls and share nothing but
 * index numbers, so a builder and its face builder must be given the same counts. Positions and
 * Corners flatten the lists into plain vectors for comparison. ExpectClosedOutward combines both
 * lists: it computes normals from the vertices, then tests each face's indices and direction.
 */
#include "document/Vertices3D.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/Mesh3D.h"

namespace gesk {
namespace {

std::vector<CVector3D> Positions(const CVertices3D& v) {
  std::vector<CVector3D> out;
  for (int32_t i = 0; i < v.Count(); ++i) out.push_back(*v.GetPosition(i));
  return out;
}

std::vector<std::vector<int32_t>> Corners(const CMesh3D& m) {
  std::vector<std::vector<int32_t>> out;
  // The range ends at num, so a triangle gives three corners and a quad four.
  for (int32_t i = 0; i < m.Count(); ++i)
    out.push_back(std::vector<int32_t>(m.GetFace(i)->idx, m.GetFace(i)->idx + m.GetFace(i)->num));
  return out;
}

// Every face of a built solid names existing vertices and faces out of it:
// its normal points away from the solid's centre.
void ExpectClosedOutward(const CVertices3D& v, CMesh3D& m, const char* what) {
  m.ComputeNormals(v);
  // Zeroed first because GetBounds leaves its outputs as they were when the list is empty.
  double b[6] = {};
  v.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
  const CVector3D centre((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
  for (int32_t i = 0; i < m.Count(); ++i) {
    const CFace3D& f = *m.GetFace(i);
    // Must come before the loop below, which indexes the vertices with these corners unchecked.
    ASSERT_TRUE(CMesh3D::FaceFits(f, v.Count())) << what << " face " << i;
    CVector3D mid;
    for (int k = 0; k < f.num; ++k) mid += v[f.idx[k]].pos;
    mid *= 1.0 / f.num;
    const CVector3D out = mid - centre;
    // A positive dot product means the normal points the same way as the line from the centre of
    // the bounds to the middle of the face. Reversed winding would make it negative.
    EXPECT_GT(out.x * f.normal.x + out.y * f.normal.y + out.z * f.normal.z, 0)
        << what << " face " << i;
    EXPECT_NEAR(f.normal.Length(), 1, 1e-12) << what;
  }
}

TEST(CVertices3D, PlaneOfOneCell) {
  CVertices3D v;
  v.BuildPlane(100, 50, 1, 1, 0xFF00FF00);
  EXPECT_EQ(Positions(v),
            (std::vector<CVector3D>{{-50, 0, -25}, {50, 0, -25}, {-50, 0, 25}, {50, 0, 25}}));
  EXPECT_EQ(v[0].color, 0xFF00FF00u);
  EXPECT_EQ(v.GetFlatAxis(), 1);
  EXPECT_EQ(v.GetLongAxis(), 0);
  EXPECT_EQ(v.GetShortAxis(), 1);
  CMesh3D m;
  m.BuildPlaneFaces(1, 1);
  // Vertices are stored row by row, so the last two are swapped to walk round the cell; 0, 1, 2, 3
  // would cross over itself.
  EXPECT_EQ(Corners(m), (std::vector<std::vector<int32_t>>{{0, 1, 3, 2}}));
}

TEST(CVertices3D, BuiltSolidsAreClosedAndFaceOutward) {
  CVertices3D v;
  CMesh3D m;
  v.BuildBox(100, 60, 40, 0);
  m.BuildBoxFaces();
  ExpectClosedOutward(v, m, "box");
  v.BuildRoof(100, 60, 40, 0.3, 0);
  m.BuildRoofFaces();
  ExpectClosedOutward(v, m, "roof");
}

TEST(CVertices3D, BuilderShapes) {
  CVertices3D v;
  // With equal sides no axis stands out and all three answers are -1. The box is centred in x and
  // z but stands on y 0, so its corners have y 10 or 0.
  v.BuildBox(10, 10, 10, 0);
  EXPECT_EQ(v.GetLongAxis(), -1);
  EXPECT_EQ(v.GetShortAxis(), -1);
  EXPECT_EQ(v.GetFlatAxis(), -1);
  EXPECT_EQ(*v.GetPosition(0), CVector3D(-5, 10, 5));
  EXPECT_EQ(*v.GetPosition(7), CVector3D(-5, 0, -5));

  // The ridge lies over the +z eave for m 0 and over the -z eave for m 1.
  v.BuildRoof(100, 30, 40, 0, 0);
  EXPECT_EQ(v.GetPosition(0)->z, 20);
  EXPECT_EQ(v.GetPosition(1)->y, 30);
  v.BuildRoof(100, 30, 40, 1, 0);
  EXPECT_EQ(v.GetPosition(0)->z, -20);

  // Two steps of 20 x 30 climb toward +z; the second riser starts where
  // the first tread ends.
  v.BuildStairway(80, 20, 30, 2, 0);
  // Eight vertices a step. The list still held the roof, so the count also shows that a builder
  // replaces what was there.
  ASSERT_EQ(v.Count(), 16);
  EXPECT_EQ(*v.GetPosition(0), CVector3D(-40, 20, 0));
  EXPECT_EQ(*v.GetPosition(5), CVector3D(40, 20, 30));
  EXPECT_EQ(*v.GetPosition(8), CVector3D(-40, 40, 30));
  EXPECT_EQ(*v.GetPosition(11), CVector3D(-40, 20, 30));
  CMesh3D m;
  m.BuildStairFaces(2);
  // Each step has two quads of its own four vertices, so the fourth and last face takes 12 to 15.
  EXPECT_EQ(Corners(m).back(), (std::vector<int32_t>{12, 13, 14, 15}));

  // The bounds come as pairs: x 1 to 2, y 3 to 4, z 5 to 6. Vertex 0 takes the low x with the high
  // y and z, vertex 6 the opposite corner.
  v.BuildBoxFromBounds(1, 2, 3, 4, 5, 6, 0);
  EXPECT_EQ(*v.GetPosition(0), CVector3D(1, 4, 6));
  EXPECT_EQ(*v.GetPosition(6), CVector3D(2, 3, 5));
}

TEST(CVertices3D, DivisionsAndStepsAreBounded) {
  const struct {
    int32_t nx, nz;
    // Divisions are held to 1 to 1000 on nx: -5 by 2 becomes 1 by 2, giving 2 * 3 vertices and 2
    // faces, and 5000 becomes 1000, giving 1001 * 2 vertices.
    int32_t vertices, faces;
  } cases[] = {{0, 0, 4, 1}, {-5, 2, 6, 2}, {1000, 1, 2002, 1000}, {5000, 1, 2002, 1000}};
  for (const auto& c : cases) {
    CVertices3D v;
    CMesh3D m;
    v.BuildPlane(100, 100, c.nx, c.nz, 0);
    m.BuildPlaneFaces(c.nx, c.nz);
    EXPECT_EQ(v.Count(), c.vertices) << c.nx;
    EXPECT_EQ(m.Count(), c.faces) << c.nx;
    for (int32_t i = 0; i < m.Count(); ++i)
      ASSERT_TRUE(CMesh3D::FaceFits(*m.GetFace(i), v.Count())) << c.nx << " face " << i;
  }
  CVertices3D v;
  CMesh3D m;
  // Both builders must apply the same cap, and before multiplying: eight times this count does not
  // fit in int32_t.
  v.BuildStairway(1, 1, 1, 2000000000, 0);
  m.BuildStairFaces(2000000000);
  EXPECT_EQ(v.Count(), 8 * CVertices3D::kMaxSteps);
  EXPECT_EQ(m.Count(), 2 * CVertices3D::kMaxSteps);
  // Unlike plane divisions, a negative step count is not raised to 1 but leaves the list empty.
  v.BuildStairway(1, 1, 1, -3, 0);
  EXPECT_EQ(v.Count(), 0);
}

TEST(CVertices3D, MirrorAndQuarterTurns) {
  CVertices3D v;
  v.AddVertex(10, 1, 2);
  v.AddVertex(12, 5, 6);
  v.AddVertex(30, 3, 4);
  v.UpdateAxes();
  EXPECT_EQ(v.GetLongAxis(), 0);
  // Mirroring reflects within the bounds, x becoming 10 + 30 - x, so 12 goes to 28 and the list
  // stays in place.
  v.Mirror(true, false, false);
  EXPECT_EQ(v.GetPosition(1)->x, 28);
  EXPECT_EQ(v.GetPosition(0)->x, 30);
  EXPECT_EQ(v.GetPosition(1)->y, 5);
  EXPECT_EQ(v.GetLongAxis(), 0);  // not recomputed

  const struct {
    bool x, y, z;
    CVector3D in, out;
  } turns[] = {
      {false, true, false, {1, 0, 0}, {0, 0, 1}},
      {true, false, false, {0, 1, 0}, {0, 0, 1}},
      {false, false, true, {1, 0, 0}, {0, 1, 0}},
      // x first, then y: (0, 1, 0) -> (0, 0, 1) -> (-1, 0, 0).
      {true, true, false, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const auto& t : turns) {
    CVertices3D one;
    one.AddVertex(t.in.x, t.in.y, t.in.z);
    one.Rotate90(t.x, t.y, t.z);
    EXPECT_EQ(*one.GetPosition(0), t.out) << t.x << t.y << t.z;
  }
}

TEST(CVertices3D, AccessorsAndBounds) {
  CVertices3D v;
  double lo = 7, hi = 7, a = 7, b = 7, c = 7, d = 7;
  v.GetBounds(lo, hi, a, b, c, d);
  EXPECT_EQ(lo, 7);  // untouched
  v.AddVertex(1, 2, 3);
  EXPECT_EQ(v.GetPosition(-1), nullptr);
  EXPECT_EQ(v.GetPosition(1), nullptr);
  EXPECT_EQ(v[0].color, 0xFF808080u);
  CVertices3D copy;
  copy.CopyFrom(v);
  EXPECT_EQ(copy.GetShortAxis(), -1);
  EXPECT_EQ(copy.GetFlatAxis(), 2);  // a single point: x, y and z all flat, z last
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.GetFlatAxis(), -1);
}

TEST(CMesh3D, FlipsAndSkipsFacesOutsideTheList) {
  CMesh3D m;
  m.AddTriangle(0, 1, 2);
  m.AddQuad(0, 1, 2, 3);
  // Adding a face checks no index, since the mesh does not know the vertex list; that waits until
  // ComputeNormals.
  m.AddTriangle(0, 1, 9);
  m.AddQuad(-1, 0, 1, 2);
  EXPECT_EQ(m.GetFace(4), nullptr);
  EXPECT_EQ(m.GetFace(-1), nullptr);
  m.FlipFaces();
  EXPECT_EQ(Corners(m)[0], (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(Corners(m)[1], (std::vector<int32_t>{0, 3, 2, 1}));

  CVertices3D v;
  v.AddVertex(0, 0, 0);
  v.AddVertex(0, 1, 0);
  v.AddVertex(1, 1, 0);
  v.AddVertex(1, 0, 0);
  m.ComputeNormals(v);  // faces naming vertex 9 or -1 get no normal and read nothing
  // The flip above decides the sign: the corners now run (1, 1, 0), (0, 1, 0), (0, 0, 0), and the
  // cross product of the edges (-1, 0, 0) and (0, -1, 0) is +z.
  EXPECT_EQ(m.GetFace(0)->normal, CVector3D(0, 0, 1));
  EXPECT_EQ(m.GetFace(2)->normal, CVector3D());
  EXPECT_EQ(m.GetFace(3)->normal, CVector3D());
  CMesh3D degenerate;
  // A repeated corner leaves no area, so the normal stays zero rather than being divided by a zero
  // length.
  degenerate.AddTriangle(0, 0, 1);
  degenerate.ComputeNormals(v);
  EXPECT_EQ(degenerate.GetFace(0)->normal, CVector3D());
}

}  // namespace
}  // namespace gesk
