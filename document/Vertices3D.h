#pragma once

// The vertex list of a 3D object, with the builders of the simple solids
// (box, floor plane, gable roof, stairway) and the editor's mirror and
// quarter turns.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/Vector3D.h"

namespace gesk {

struct CVertex3D {
  CVector3D pos;
  uint32_t color = 0xFF808080;
  CVector3D dir;  // the position's direction of unit length, for built solids
};

class CVertices3D {
 public:
  // The builders take at most this many divisions per side and steps.
  static constexpr int32_t kMaxDivisions = 1000;
  static constexpr int32_t kMaxSteps = 10000;

  // Empties the list; the axes become -1.
  void Clear();
  int32_t Count() const { return int32_t(items_.size()); }
  // Null outside 0..count - 1.
  const CVector3D* GetPosition(int32_t i) const;
  const CVertex3D& operator[](int32_t i) const { return items_[size_t(i)]; }  // unchecked

  void AddVertex(double x, double y, double z);
  void AppendCopy(const CVertex3D& vertex);
  // Clears, copies the source's vertices in order and updates the axes.
  void CopyFrom(const CVertices3D& source);
  void Reserve(int32_t n) { items_.reserve(size_t(n)); }
  void Swap(CVertices3D& other);

  // The first vertex sets all six, the others widen them; an empty list
  // leaves them untouched.
  void GetBounds(double& minX, double& maxX, double& minY, double& maxY, double& minZ,
                 double& maxZ) const;
  // Axes 0 x, 1 y, 2 z, -1 none: the longest and the shortest extent (each
  // strictly beyond both others) and the last axis without extent.
  void UpdateAxes();
  int32_t GetLongAxis() const { return longAxis_; }
  int32_t GetShortAxis() const { return shortAxis_; }
  int32_t GetFlatAxis() const { return flatAxis_; }

  // Mirrors each flagged axis within the list's own bounds.
  void Mirror(bool x, bool y, bool z);
  // Quarter turns about x, then y, then z: (y, z) -> (-z, y), (x, z) -> (-z, x),
  // (x, y) -> (-y, x). Neither this nor Mirror updates the axes.
  void Rotate90(bool x, bool y, bool z);

  // A box standing on y = 0, centred in x and z: the top ring, then the
  // bottom ring.
  void BuildBox(double x, double y, double z, uint32_t color);
  // A floor grid of (nx + 1) x (nz + 1) vertices at y = 0, row by row along
  // z; divisions count as 1 .. kMaxDivisions.
  void BuildPlane(double x, double z, int32_t nx, int32_t nz, uint32_t color);
  // A gable roof whose ridge runs along x at z = (0.5 - m) * z.
  void BuildRoof(double x, double y, double z, double m, uint32_t color);
  // n steps (at most kMaxSteps) of height y and depth z climbing toward +z,
  // eight vertices each: the riser, then the tread.
  void BuildStairway(double x, double y, double z, int32_t n, uint32_t color);
  void BuildBoxFromBounds(double minX, double maxX, double minY, double maxY, double minZ,
                          double maxZ, uint32_t color);

  static int32_t ClampDivisions(int32_t n);
  static int32_t ClampSteps(int32_t n);

 private:
  void AddBuilt(double x, double y, double z, uint32_t color);

  std::vector<CVertex3D> items_;
  int32_t longAxis_ = -1, shortAxis_ = -1, flatAxis_ = -1;
};

}  // namespace gesk
