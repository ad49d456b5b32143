#pragma once

// The face list of a 3D object: triangles and quads indexing its vertex
// list, with the face builders of the simple solids.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/Vector3D.h"

namespace gesk {

class CVertices3D;

struct CFace3D {
  int32_t num = 3;                // 3 or 4 corners
  int32_t idx[4] = {0, 0, 0, 0};  // idx[3] is unused by a triangle
  CVector3D normal;
};

class CMesh3D {
 public:
  void Clear() { items_.clear(); }
  int32_t Count() const { return int32_t(items_.size()); }
  // Null outside 0..count - 1.
  const CFace3D* GetFace(int32_t i) const;
  const CFace3D& operator[](int32_t i) const { return items_[size_t(i)]; }  // unchecked

  void AddTriangle(int32_t a, int32_t b, int32_t c);
  void AddQuad(int32_t a, int32_t b, int32_t c, int32_t d);
  void AppendCopy(const CFace3D& face) { items_.push_back(face); }
  void CopyFrom(const CMesh3D& source);
  void Reserve(int32_t n) { items_.reserve(size_t(n)); }
  void Swap(CMesh3D& other) { items_.swap(other.items_); }

  // Whether every corner of the face lies in 0..vertexCount - 1.
  static bool FaceFits(const CFace3D& face, int32_t vertexCount);

  // The faces of the matching vertex builders (CVertices3D), listed so that
  // they face out of the solid.
  void BuildBoxFaces();
  void BuildPlaneFaces(int32_t nx, int32_t nz);  // divisions count as in BuildPlane
  void BuildRoofFaces();
  void BuildStairFaces(int32_t n);

  // Each face's unit normal (p1 - p0) x (p2 - p1); zero when that is zero or
  // when the face names a vertex the list does not hold.
  void ComputeNormals(const CVertices3D& vertices);
  // Reverses every face: a triangle swaps corners 0 and 2, a quad 1 and 3.
  void FlipFaces();

 private:
  std::vector<CFace3D> items_;
};

}  // namespace gesk
