/*
 * Keeps the objects of a 3D scene and the list that holds them. A simple solid stores a few shape
 * parameters, from which Rebuild makes its vertices and faces; a mesh carries its own geometry and
 * is resized through scale factors. Placement leaves the vertices alone: GetMatrix works it out
 * from position, angles and, for a mesh, scale. The list leaves flags and the active entry to its
 * container, and passes the default camera mark on when its holder is deleted through
 * DeleteCurrent.
 */
#include "document/Object3D.h"

#include <algorithm>

namespace gesk {

void CObject3D::CopyFrom(const CObject3D& source) {
  if (&source == this) return;
  type = source.type;
  camera = source.camera;
  box = source.box;
  plane = source.plane;
  roof = source.roof;
  stairway = source.stairway;
  mesh = source.mesh;
  name = source.name;
  position = source.position;
  rx = source.rx;
  ry = source.ry;
  rz = source.rz;
  billboard = source.billboard;
  divlong = source.divlong;
  divshort = source.divshort;
  color = source.color;
  visible = source.visible;
  // Only a mesh needs its geometry copied. The others are built again from the parameters and
  // colour, which must therefore be copied before this point.
  if (type == kMesh) {
    vertices.CopyFrom(source.vertices);
    faces.CopyFrom(source.faces);
  } else {
    Rebuild();
  }
}

void CObject3D::SetBox(double x, double y, double z) {
  box = {x, y, z};
  type = kBox;
  Rebuild();
}

void CObject3D::SetPlane(double x, double z, int32_t divX, int32_t divZ) {
  plane.x = x;
  plane.z = z;
  plane.divX = divX;
  plane.divZ = divZ;
  type = kPlane;
  Rebuild();
}

void CObject3D::SetRoof(double x, double y, double z, double m) {
  roof = {x, y, z, m};
  type = kRoof;
  Rebuild();
}

void CObject3D::SetStairway(double x, double y, double z, int32_t n) {
  stairway = {x, y, z, n};
  type = kStairway;
  Rebuild();
}

void CObject3D::SetCamera(const TCamera3D& c) {
  camera.target = c.target;
  camera.distance = c.distance;
  camera.rx = c.rx;
  camera.ry = c.ry;
  camera.rz = c.rz;
  camera.angle = c.angle;
  // The mark is not taken from c, so copying the view of the default camera does not create a
  // second default.
  camera.defaultCamera = 0;
  type = kCamera;
}

void CObject3D::SetMesh(const CVertices3D& v, const CMesh3D& f, double sx, double sy, double sz) {
  vertices.CopyFrom(v);
  // Only faces whose corners all exist are kept: everything that draws or
  // measures the mesh indexes the vertices through them.
  if (&f != &faces) {
    // Clearing would empty f as well if it were this object's own list, hence the test above.
    faces.Clear();
    faces.Reserve(f.Count());
    for (int32_t i = 0; i < f.Count(); ++i)
      if (CMesh3D::FaceFits(f[i], vertices.Count())) faces.AppendCopy(f[i]);
  }
  mesh = TMeshBlock();
  // The bounds must be measured before SetMeshSize, which divides by their extents.
  vertices.GetBounds(mesh.minX, mesh.maxX, mesh.minY, mesh.maxY, mesh.minZ, mesh.maxZ);
  type = kMesh;
  SetMeshSize(sx, sy, sz);
}

// The vertices stay as they are and only the scale changes, so repeated resizing loses no
// precision.
void CObject3D::SetMeshSize(double sx, double sy, double sz) {
  mesh.sizeX = sx;
  mesh.sizeY = sy;
  mesh.sizeZ = sz;
  const auto scale = [](double size, double lo, double hi) {
    // A size of 50 over bounds from -10 to 10 gives 2.5. A mesh flat along an axis has no extent
    // to divide by and keeps 1.0.
    return hi > lo ? size / (hi - lo) : 1.0;
  };
  mesh.scaleX = scale(sx, mesh.minX, mesh.maxX);
  mesh.scaleY = scale(sy, mesh.minY, mesh.maxY);
  mesh.scaleZ = scale(sz, mesh.minZ, mesh.maxZ);
  type = kMesh;
}

void CObject3D::Rebuild() {
  // A mesh's geometry came from a file and cannot be built again.
  if (type == kMesh) return;
  // Cleared for every type but a mesh, so one without a builder, such as a camera, ends up with no
  // geometry.
  vertices.Clear();
  faces.Clear();
  switch (type) {
    case kBox:
      vertices.BuildBox(box.x, box.y, box.z, color);
      faces.BuildBoxFaces();
      break;
    case kPlane:
      vertices.BuildPlane(plane.x, plane.z, plane.divX, plane.divZ, color);
      faces.BuildPlaneFaces(plane.divX, plane.divZ);
      break;
    case kRoof:
      vertices.BuildRoof(roof.x, roof.y, roof.z, roof.m, color);
      faces.BuildRoofFaces();
      break;
    case kStairway:
      vertices.BuildStairway(stairway.x, stairway.y, stairway.z, stairway.n, color);
      faces.BuildStairFaces(stairway.n);
      break;
    default:
      return;
  }
  // Needs both lists complete, since it reads the vertices through the faces.
  faces.ComputeNormals(vertices);
}

void CObject3D::BuildBoundsBox(double minX, double maxX, double minY, double maxY, double minZ,
                               double maxZ) {
  vertices.BuildBoxFromBounds(minX, maxX, minY, maxY, minZ, maxZ, color);
  faces.BuildBoxFaces();
  type = kBox;
}

CMatrix3D CObject3D::GetMatrix() const {
  if (type == kMesh)
    return CMatrix3D::ObjectMatrixScaled(position, rx, ry, rz, mesh.scaleX, mesh.scaleY,
                                         mesh.scaleZ);
  return CMatrix3D::ObjectMatrix(position, rx, ry, rz);
}

void CObject3D::DropToFloor(double y0) {
  CObject3D turned;
  turned.type = type;
  turned.mesh = mesh;
  turned.rx = rx, turned.ry = ry, turned.rz = rz;
  const CMatrix3D m = turned.GetMatrix();  // the turn without the position
  const int32_t count = vertices.Count();
  double lowest = 999999999.9;
  bool any = false;
  // Goes through the faces rather than the vertex list, so vertices that no face uses do not hold
  // the object up.
  for (int32_t i = 0; i < faces.Count(); ++i) {
    const CFace3D& f = faces[i];
    if (!CMesh3D::FaceFits(f, count)) continue;
    for (int32_t k = 0; k < f.num; ++k) {
      lowest = std::min(lowest, m.TransformPoint(vertices[f.idx[k]].pos).y);
      any = true;
    }
  }
  // With y0 at 0 and a lowest point of -30, the object is placed at 30. Without a usable face the
  // position stays, as lowest would still be its huge starting value.
  if (any) position.y = y0 - lowest;
}

CObject3D* CObjects3DList::Add() {
  CObject3D* o = items_.Add();
  if (!o) {
    // Reached only when no object could be added; the caller still gets null.
    items_.ClearFlags();
    items_.FixSelection();
  }
  return o;
}

CObject3D* CObjects3DList::InsertAt(int32_t i) {
  CObject3D* o = items_.InsertAt(i);
  if (!o) {
    items_.ClearFlags();
    items_.FixSelection();
  }
  return o;
}

CObject3D* CObjects3DList::DuplicateCurrent(int32_t& index) {
  const CObject3D* source = GetCurrent();
  if (!source) {
    // With nothing to duplicate, a new object is inserted at the front instead.
    index = 0;
    return InsertAt(0);
  }
  // The copy goes right behind its original: active entry 2 gives index 3. The index is set even
  // if the insertion then fails and null is returned.
  index = GetActiveIndex() + 1;
  CObject3D* copy = InsertAt(index);
  if (copy) copy->CopyFrom(*source);
  return copy;
}

void CObjects3DList::RemoveCurrent() {
  if (GetObject3DCount() > 0) items_.Delete(GetActiveIndex());
}

void CObjects3DList::DeleteCurrent() {
  const CObject3D* o = GetCurrent();
  // Read before the removal, because o must not be used after it.
  const bool wasDefault = o && o->type == CObject3D::kCamera && o->camera.defaultCamera != 0;
  RemoveCurrent();
  if (!wasDefault) return;
  // The first camera left in list order inherits the mark. If there is none, GetDefaultCameraIndex
  // returns -1.
  for (int32_t i = 0; i < GetObject3DCount(); ++i) {
    CObject3D* other = GetObject3DAt(i);
    if (other->type == CObject3D::kCamera) {
      other->camera.defaultCamera = 1;
      return;
    }
  }
}

void CObjects3DList::Clear() {
  items_.Clear();
  std::fill(std::begin(counters), std::end(counters), 0);
}

void CObjects3DList::CopyFrom(const CObjects3DList& source) {
  if (&source == this) return;
  Clear();
  // Has to follow Clear, which zeroes the counters.
  std::copy(std::begin(source.counters), std::end(source.counters), counters);
  for (int32_t i = 0; i < source.GetObject3DCount(); ++i) {
    CObject3D* copy = items_.Add();
    // When an object cannot be added, copying stops and the ones already copied stay.
    if (!copy) break;
    copy->CopyFrom(*source.GetObject3DAt(i));
  }
  items_.SetCurrent(source.GetActiveIndex());
}

void CObjects3DList::SelectOnly(int32_t index) {
  // A bad index leaves the present selection as it is, which is why this comes before the flags
  // are cleared.
  if (index < 0 || index >= GetObject3DCount()) return;
  items_.ClearFlags();
  items_.SetFlag(index, true);
}

int32_t CObjects3DList::CountType(int32_t type) const {
  int32_t n = 0;
  for (int32_t i = 0; i < GetObject3DCount(); ++i) n += GetObject3DAt(i)->type == type ? 1 : 0;
  return n;
}

void CObjects3DList::SetDefaultCamera(int32_t index) {
  for (int32_t i = 0; i < GetObject3DCount(); ++i) {
    CObject3D* o = GetObject3DAt(i);
    // Every other camera loses the mark in the same pass, so at most one holds it. An index that
    // names no camera leaves no default at all.
    if (o->type == CObject3D::kCamera) o->camera.defaultCamera = i == index ? 1 : 0;
  }
}

int32_t CObjects3DList::GetDefaultCameraIndex() const {
  for (int32_t i = 0; i < GetObject3DCount(); ++i) {
    const CObject3D* o = GetObject3DAt(i);
    if (o->type == CObject3D::kCamera && o->camera.defaultCamera != 0) return i;
  }
  return -1;
}

int32_t CObjects3DList::GetStageIndex() const {
  for (int32_t i = 0; i < GetObject3DCount(); ++i)
    if (GetObject3DAt(i)->IsStage()) return i;
  return -1;
}

void CObjects3DList::LeaveCamera() {
  const CObject3D* o = GetCurrent();
  // Entry 0 becomes current whatever its type, even if it is a camera itself.
  if (o && o->type == CObject3D::kCamera) SetCurrent(0);
}

}  // namespace gesk
