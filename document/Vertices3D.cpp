/*
 * Holds a list of coloured 3D points, fills it with simple solids and turns or mirrors it in
 * place. The builders clear the list, append through AddBuilt and finish with UpdateAxes, which
 * classifies the extents found by GetBounds. Adding, mirroring or turning vertices leaves the
 * stored axes as they were, so UpdateAxes has to run before the axes are read again.
 */
#include "document/Vertices3D.h"

#include <algorithm>
#include <cmath>

namespace gesk {

void CVertices3D::Clear() {
  items_.clear();
  longAxis_ = shortAxis_ = flatAxis_ = -1;
}

const CVector3D* CVertices3D::GetPosition(int32_t i) const {
  return i >= 0 && i < Count() ? &items_[size_t(i)].pos : nullptr;
}

void CVertices3D::AddVertex(double x, double y, double z) {
  CVertex3D v;
  v.pos = CVector3D(x, y, z);
  items_.push_back(v);
}

void CVertices3D::AppendCopy(const CVertex3D& vertex) { items_.push_back(vertex); }

void CVertices3D::CopyFrom(const CVertices3D& source) {
  // Clearing would empty the source too if it were this same list, so a self-copy only refreshes
  // the axes.
  if (&source != this) {
    Clear();
    items_ = source.items_;
  }
  UpdateAxes();
}

void CVertices3D::Swap(CVertices3D& other) {
  items_.swap(other.items_);
  std::swap(longAxis_, other.longAxis_);
  std::swap(shortAxis_, other.shortAxis_);
  std::swap(flatAxis_, other.flatAxis_);
}

void CVertices3D::GetBounds(double& minX, double& maxX, double& minY, double& maxY, double& minZ,
                            double& maxZ) const {
  if (items_.empty()) return;
  const CVector3D& f = items_[0].pos;
  minX = maxX = f.x;
  minY = maxY = f.y;
  minZ = maxZ = f.z;
  for (const CVertex3D& v : items_) {
    minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
    minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
    minZ = std::min(minZ, v.pos.z), maxZ = std::max(maxZ, v.pos.z);
  }
}

void CVertices3D::UpdateAxes() {
  longAxis_ = shortAxis_ = flatAxis_ = -1;
  if (items_.empty()) return;
  double b[6] = {};
  GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
  const double e[3] = {std::fabs(b[1] - b[0]), std::fabs(b[3] - b[2]), std::fabs(b[5] - b[4])};
  for (int a = 0; a < 3; ++a) {
    // The other two axes, by wrapping round. Ties yield no winner: extents 4, 4, 1 leave the long
    // axis at -1 and make z the short one. One axis can be both short and flat, as y is for 4, 0,
    // 3.
    const double p = e[(a + 1) % 3], q = e[(a + 2) % 3];
    if (e[a] > p && e[a] > q) longAxis_ = a;
    if (e[a] < p && e[a] < q) shortAxis_ = a;
    if (e[a] == 0.0) flatAxis_ = a;
  }
}

void CVertices3D::Mirror(bool x, bool y, bool z) {
  if (items_.empty()) return;
  double b[6] = {};
  GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
  for (CVertex3D& v : items_) {
    // Reflects within the bounds, which therefore stay the same: with x from 2 to 6, 3 becomes 6 -
    // (3 - 2) = 5.
    if (x) v.pos.x = b[1] - (v.pos.x - b[0]);
    if (y) v.pos.y = b[3] - (v.pos.y - b[2]);
    if (z) v.pos.z = b[5] - (v.pos.z - b[4]);
  }
}

void CVertices3D::Rotate90(bool x, bool y, bool z) {
  for (CVertex3D& v : items_) {
    // A reference, so each turn works on the result of the one before, about the origin: with x
    // and y set, (1, 2, 3) becomes (1, -3, 2), then (-2, -3, 1).
    CVector3D& p = v.pos;
    if (x) p = CVector3D(p.x, -p.z, p.y);
    if (y) p = CVector3D(-p.z, p.y, p.x);
    if (z) p = CVector3D(-p.y, p.x, p.z);
  }
}

int32_t CVertices3D::ClampDivisions(int32_t n) { return std::clamp(n, 1, kMaxDivisions); }
int32_t CVertices3D::ClampSteps(int32_t n) { return std::clamp(n, 0, kMaxSteps); }

void CVertices3D::AddBuilt(double x, double y, double z, uint32_t color) {
  CVertex3D v;
  v.pos = CVector3D(x, y, z);
  v.color = color;
  v.dir = v.pos;
  v.dir.SetLength(1.0);
  items_.push_back(v);
}

void CVertices3D::BuildBox(double x, double y, double z, uint32_t color) {
  const double hx = x / 2, hz = z / 2;
  BuildBoxFromBounds(-hx, hx, 0.0, y, -hz, hz, color);
}

void CVertices3D::BuildBoxFromBounds(double minX, double maxX, double minY, double maxY,
                                     double minZ, double maxZ, uint32_t color) {
  Clear();
  // The same corner order in both rings puts vertex i + 4 directly below vertex i.
  for (const double y : {maxY, minY}) {
    AddBuilt(minX, y, maxZ, color);
    AddBuilt(maxX, y, maxZ, color);
    AddBuilt(maxX, y, minZ, color);
    AddBuilt(minX, y, minZ, color);
  }
  UpdateAxes();
}

void CVertices3D::BuildPlane(double x, double z, int32_t nx, int32_t nz, uint32_t color) {
  Clear();
  // At least one division keeps the spacing below from dividing by zero. Vertex (i, j) lands at
  // index i * (nx + 1) + j.
  nx = ClampDivisions(nx);
  nz = ClampDivisions(nz);
  const double hx = x / 2, hz = z / 2;
  items_.reserve(size_t(nx + 1) * size_t(nz + 1));
  for (int32_t i = 0; i <= nz; ++i)
    for (int32_t j = 0; j <= nx; ++j) AddBuilt(x / nx * j - hx, 0.0, z / nz * i - hz, color);
  UpdateAxes();
}

void CVertices3D::BuildRoof(double x, double y, double z, double m, uint32_t color) {
  Clear();
  // An m of 0.5 centres the ridge; 0 moves it over the +z eave and 1 over the -z eave.
  const double hx = x / 2, hz = z / 2, r = (0.5 - m) * z;
  AddBuilt(-hx, y, r, color);
  AddBuilt(hx, y, r, color);
  AddBuilt(-hx, 0.0, -hz, color);
  AddBuilt(hx, 0.0, -hz, color);
  AddBuilt(-hx, 0.0, hz, color);
  AddBuilt(hx, 0.0, hz, color);
  UpdateAxes();
}

void CVertices3D::BuildStairway(double x, double y, double z, int32_t n, uint32_t color) {
  Clear();
  n = ClampSteps(n);
  const double hx = x / 2;
  items_.reserve(size_t(n) * 8);
  for (int32_t i = 0; i < n; ++i) {
    // y and z measure one step, so the whole flight is n * y high; zero steps leave an empty list.
    const double y0 = y * i, y1 = y * (i + 1), z0 = z * i, z1 = z * (i + 1);
    AddBuilt(-hx, y1, z0, color);
    AddBuilt(hx, y1, z0, color);
    AddBuilt(hx, y0, z0, color);
    AddBuilt(-hx, y0, z0, color);
    AddBuilt(-hx, y1, z1, color);
    AddBuilt(hx, y1, z1, color);
    AddBuilt(hx, y1, z0, color);
    AddBuilt(-hx, y1, z0, color);
  }
  UpdateAxes();
}

}  // namespace gesk
