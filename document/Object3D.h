#pragma once

// The objects of a 3D scene object (a vector object of kind 31): cameras and
// simple solids that serve as perspective references, in a list with a
// current object and one selection flag per object. This holds what the
// scene's list panel shows and edits; the geometry and the scene's drawing
// come with the 3D scenes.

#include <cstdint>
#include <string>
#include <vector>

#include "image/ClassArray.h"

namespace gesk {

struct CVector3D {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A camera: where it looks, from how far, its turns (radians) and its view
// angle (degrees). The scene's camera also has its eye position.
struct TCamera3D {
  CVector3D eye;
  double ry = 0.0;
  double rx = -0.5235987755982988;  // -30 degrees: looking down
  double rz = 0.0;
  double angle = 90.0;
  CVector3D target;
  double distance = 600.0;
};

// The saved camera of a camera object; exactly one camera of a list is the
// one in use (defaultCamera).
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
    double x = 0.0, y = 0.0, z = 0.0, m = 0.0;
  };
  struct TStairway {
    double x = 0.0, y = 0.0, z = 0.0;
    int32_t n = 0;
  };

  int32_t GetType() const { return type; }
  uint32_t GetColor() const { return color; }
  void SetColor(uint32_t c) { color = c; }
  bool IsVisible() const { return visible != 0; }
  void SetVisible(bool v) { visible = v ? 1 : 0; }
  const std::string& GetName() const { return name; }
  // For a camera: its saved camera.
  const TCameraBlock& GetPlacement() const { return camera; }
  // Vertices of an imported mesh.
  int32_t GetVertexCount() const { return vertexCount; }

  int32_t type = 0;
  TCameraBlock camera;
  TBox box;
  TPlane plane;
  TRoof roof;
  TStairway stairway;
  uint32_t color = 0xFFFF0000;
  uint8_t visible = 1;
  int32_t vertexCount = 0;
  std::string name;  // Shift_JIS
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
  bool IsSelected(int32_t index) const { return items_.IsFlagged(index); }

  // Every object and counter of the source, copied; the same current object.
  void CopyFrom(const CObjects3DList& source);

  // A new default object at the end, current and the only one selected;
  // null when the list is full.
  CObject3D* Add() { return items_.Add(); }
  // Ignored outside 0..count - 1; otherwise the current and only selected.
  void SetCurrent(int32_t index) { items_.SetCurrent(index); }
  // The object at `from` and its flag move to `to`; `to` becomes current.
  // False for fewer than two objects, equal or outside indexes.
  bool Move(int32_t to, int32_t from) { return items_.Move(to, from); }

  // Objects added of each type, which number the names of new ones.
  int32_t counters[7] = {};

 private:
  CItems items_;
};

}  // namespace gesk
