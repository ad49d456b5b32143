/*
 * Keeps faces as indices into a separate vertex list and lists those of the simple solids. The
 * builders empty the list first, and their indices fit only vertices laid out by the matching
 * CVertices3D builder with the same counts. Normals are a separate step: neither building nor
 * flipping sets them.
 */
#include "document/Mesh3D.h"

#include <utility>

#include "document/Vertices3D.h"

namespace gesk {

const CFace3D* CMesh3D::GetFace(int32_t i) const {
  return i >= 0 && i < Count() ? &items_[size_t(i)] : nullptr;
}

void CMesh3D::AddTriangle(int32_t a, int32_t b, int32_t c) {
  CFace3D f;
  f.num = 3;
  f.idx[0] = a, f.idx[1] = b, f.idx[2] = c;
  items_.push_back(f);
}

void CMesh3D::AddQuad(int32_t a, int32_t b, int32_t c, int32_t d) {
  CFace3D f;
  f.num = 4;
  f.idx[0] = a, f.idx[1] = b, f.idx[2] = c, f.idx[3] = d;
  items_.push_back(f);
}

void CMesh3D::CopyFrom(const CMesh3D& source) {
  if (&source != this) items_ = source.items_;
}

bool CMesh3D::FaceFits(const CFace3D& face, int32_t vertexCount) {
  // Checked first, since num bounds the walk through the four-entry idx.
  if (face.num != 3 && face.num != 4) return false;
  for (int32_t k = 0; k < face.num; ++k)
    if (face.idx[k] < 0 || face.idx[k] >= vertexCount) return false;
  return true;
}

void CMesh3D::BuildBoxFaces() {
  Clear();
  AddQuad(0, 1, 2, 3);
  AddQuad(1, 5, 6, 2);
  AddQuad(3, 2, 6, 7);
  AddQuad(3, 7, 4, 0);
  AddQuad(1, 0, 4, 5);
  AddQuad(4, 7, 6, 5);
}

void CMesh3D::BuildPlaneFaces(int32_t nx, int32_t nz) {
  Clear();
  nx = CVertices3D::ClampDivisions(nx);
  nz = CVertices3D::ClampDivisions(nz);
  items_.reserve(size_t(nx) * size_t(nz));
  for (int32_t i = 0; i < nz; ++i)
    for (int32_t j = 0; j < nx; ++j) {
      // A row holds nx + 1 vertices. With nx 2, the first quad of row 1 starts at 3 and joins 3,
      // 4, 7, 6.
      const int32_t a = j + (nx + 1) * i;
      AddQuad(a, a + 1, a + nx + 2, a + nx + 1);
    }
}

void CMesh3D::BuildRoofFaces() {
  Clear();
  AddQuad(0, 1, 3, 2);
  AddQuad(2, 3, 5, 4);
  AddQuad(1, 0, 4, 5);
  AddTriangle(0, 2, 4);
  AddTriangle(1, 5, 3);
}

void CMesh3D::BuildStairFaces(int32_t n) {
  Clear();
  n = CVertices3D::ClampSteps(n);
  items_.reserve(size_t(n) * 2);
  // Each step owns eight vertices, four per quad, and shares none with its neighbours: step 1 uses
  // 8 to 15.
  for (int32_t i = 0; i < n; ++i) {
    AddQuad(8 * i, 8 * i + 1, 8 * i + 2, 8 * i + 3);
    AddQuad(8 * i + 4, 8 * i + 5, 8 * i + 6, 8 * i + 7);
  }
}

void CMesh3D::ComputeNormals(const CVertices3D& vertices) {
  const int32_t count = vertices.Count();
  for (CFace3D& f : items_) {
    // Zeroed before the check, so a skipped face does not keep an old normal.
    f.normal = CVector3D();
    if (!FaceFits(f, count)) continue;
    f.normal = CVector3D::FaceNormal(vertices[f.idx[0]].pos, vertices[f.idx[1]].pos,
                                     vertices[f.idx[2]].pos);
    f.normal.SetLength(1.0);
  }
}

void CMesh3D::FlipFaces() {
  for (CFace3D& f : items_) {
    // Either swap reverses the winding; a quad 0, 1, 2, 3 becomes 0, 3, 2, 1.
    if (f.num == 3)
      std::swap(f.idx[0], f.idx[2]);
    else
      std::swap(f.idx[1], f.idx[3]);
  }
}

}  // namespace gesk
