#pragma once

// The objects of a 3D scene object (a vector object of kind 31): cameras,
// simple solids that serve as perspective references (box, floor plane,
// gable roof, stairway) and imported meshes, in a list with a current object,
// one selection flag per object and the counters that number new objects.

#include <cstdint>
#include <string>

#include "document/Camera3D.h"
#include "document/Matrix3D.h"
#include "document/Mesh3D.h"
#include "document/Vector3D.h"
#include "document/Vertices3D.h"
#include "image/ClassArray.h"

namespace gesk {

// The saved camera of a camera object; at most one camera of a list is the
// default one.
struct TCameraBlock {
  CVector3D target;
  double distance = 0.0;
  double rx = 0.0, ry = 0.0, rz = 0.0;
  double angle = 0.0;  // degrees
  uint8_t defaultCamera = 0;
};

class CObject3D {
 public:
  enum : int32_t { kCamera = 1, kBox = 2, kPlane = 3, kRoof = 4, kStairway = 5, kMesh = 7 };

  // Sizes in centimetres.
  struct TBox {
    double x = 0.0, y = 0.0, z = 0.0;
  };
  struct TPlane {
    double x = 0.0, z = 0.0;
    int32_t divX = 0, divZ = 0;
    uint8_t stage = 0;
  };
  struct TRoof {
    double x = 0.0, y = 0.0, z = 0.0, m = 0.0;  // m: where the ridge runs, 0..1
  };
  struct TStairway {
    double x = 0.0, y = 0.0, z = 0.0;  // one step's height y and depth z
    int32_t n = 0;
  };
  // The bounds of an imported mesh's vertices, the size it is shown at and
  // the scale per axis that gives that size.
  struct TMeshBlock {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, minZ = 0.0, maxZ = 0.0;
    double sizeX = 0.0, sizeY = 0.0, sizeZ = 0.0;
    double scaleX = 0.0, scaleY = 0.0, scaleZ = 0.0;
  };

  // Every setting of the source; the geometry rebuilt from the blocks, or
  // for a mesh copied.
  void CopyFrom(const CObject3D& source);

  void SetBox(double x, double y, double z);
  void SetPlane(double x, double z, int32_t divX, int32_t divZ);
  void SetRoof(double x, double y, double z, double m);
  void SetStairway(double x, double y, double z, int32_t n);
  // A camera object holding the scene camera; not the default one.
  void SetCamera(const TCamera3D& camera);
  // An imported mesh shown at the given size.
  void SetMesh(const CVertices3D& vertices, const CMesh3D& faces, double sx, double sy, double sz);
  // Scale = size / extent per axis; an axis without extent keeps scale 1.
  void SetMeshSize(double sx, double sy, double sz);
  // The vertices and faces of the type's solid, with their normals; cameras
  // and meshes are left as they are.
  void Rebuild();
  // Turns this object into a box with the given corners (a selected mesh's
  // bounding box).
  void BuildBoundsBox(double minX, double maxX, double minY, double maxY, double minZ, double maxZ);
  // Moves the object up or down so that its lowest point, as turned, rests
  // at height y0. An object without faces stays where it is.
  void DropToFloor(double y0);
  void MoveXZ(double dx, double dz) {
    position.x += dx;
    position.z += dz;
  }
  void MoveY(double dy) { position.y += dy; }

  // The object's turn and position (and scale, for a mesh).
  CMatrix3D GetMatrix() const;

  bool IsStage() const { return type == kPlane && plane.stage != 0; }
  bool IsPickable() const { return !IsStage() && type != kCamera; }

  int32_t GetType() const { return type; }
  uint32_t GetColor() const { return color; }
  void SetColor(uint32_t c) { color = c; }
  bool IsVisible() const { return visible != 0; }
  void SetVisible(bool v) { visible = v ? 1 : 0; }
  const std::string& GetName() const { return name; }
  // For a camera: its saved camera.
  const TCameraBlock& GetPlacement() const { return camera; }
  int32_t GetVertexCount() const { return vertices.Count(); }
  const CVertices3D& GetVertices() const { return vertices; }
  const CMesh3D& GetFaces() const { return faces; }

  int32_t type = 0;
  TCameraBlock camera;
  TBox box;
  TPlane plane;
  TRoof roof;
  TStairway stairway;
  TMeshBlock mesh;
  uint32_t color = 0xFFFF0000;
  uint8_t visible = 1;
  CVertices3D vertices;
  CMesh3D faces;
  std::string name;  // Shift_JIS
  CVector3D position;
  double ry = 0.0;        // turn about the vertical axis
  double rx = 0.0;        // tilt
  double rz = 0.0;        // roll about the turned z axis
  uint8_t billboard = 0;  // always takes the camera's ry
  int32_t divlong = 1;    // grid divisions along a quad's longer side
  int32_t divshort = 1;   // and along its shorter side
};

class CObjects3DList {
 public:
  static constexpr int32_t kMaxObjects = 1024;
  using CItems = class_array2<CObject3D, kMaxObjects>;

  CItems& GetItems() { return items_; }
  const CItems& GetItems() const { return items_; }
  int32_t GetObject3DCount() const { return items_.GetCount(); }
  // Null outside 0..count - 1.
  CObject3D* GetObject3DAt(int32_t index) const { return items_.GetItem(index); }
  // -1 while the list is empty.
  int32_t GetActiveIndex() const { return items_.GetCurrentIndex(); }
  CObject3D* GetCurrent() const { return items_.GetItem(GetActiveIndex()); }
  // False outside 0..count - 1.
  bool IsSelected(int32_t index) const { return items_.IsFlagged(index); }
  int32_t CountSelected() const { return items_.CountFlagged(); }

  // A new default object at the end, current and the only one selected;
  // null when the list is full (then only the current object stays selected).
  CObject3D* Add();
  // Adds, then moves the new object to index i, which becomes current.
  CObject3D* InsertAt(int32_t i);
  // A copy of the current object right after it (a default object at 0 in
  // an empty list); null when full.
  CObject3D* DuplicateCurrent(int32_t& index);
  // Deletes the current object.
  void RemoveCurrent();
  // Deletes the current object; when it was the default camera, the first
  // camera left becomes the default.
  void DeleteCurrent();
  // No objects, counters zero.
  void Clear();
  // Every object and counter of the source, copied; the same current object.
  void CopyFrom(const CObjects3DList& source);
  // Ignored outside 0..count - 1; otherwise the current and only selected.
  void SetCurrent(int32_t index) { items_.SetCurrent(index); }
  // Ignored outside 0..count - 1; otherwise the only selected, and current.
  void SelectOnly(int32_t index);
  void FixSelection() { items_.FixSelection(); }
  // The object at `from` and its flag move to `to`; `to` becomes current.
  // False for fewer than two objects, equal or outside indexes.
  bool Move(int32_t to, int32_t from) { return items_.Move(to, from); }

  int32_t CountType(int32_t type) const;
  // Camera i becomes the default camera, every other camera not.
  void SetDefaultCamera(int32_t index);
  int32_t GetDefaultCameraIndex() const;  // -1 if none
  int32_t GetStageIndex() const;          // -1 if none
  // When the current object is a camera, object 0 becomes current.
  void LeaveCamera();

  // Objects added of each type, which number the names of new ones: cameras,
  // boxes, planes, roofs, stairways and two more.
  int32_t counters[7] = {};

 private:
  CItems items_;
};

}  // namespace gesk
