#pragma once

// The camera and view of a 3D scene object. For now it takes a camera
// object's camera and tells the perspective guides it last found; projecting
// and drawing the scene come with the 3D scenes.

#include <cstdint>
#include <utility>
#include <vector>

#include "document/Object3D.h"
#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

class CScene3D {
 public:
  TCamera3D& GetCamera() { return camera_; }
  const TCamera3D& GetCamera() const { return camera_; }
  void SetObjects(CObjects3DList* objects) { objects_ = objects; }
  CObjects3DList* GetObjects() const { return objects_; }

  // The scene camera takes the camera object's target, distance, turns and
  // view angle.
  void SetCameraFromObject(const TCameraBlock& block);

  // The object under a viewport point; -1 (no object is ever found yet).
  int32_t Pick(const NRECT& viewport, int32_t x, int32_t y) const;

  // Perspective guides of the last drawing, in the coordinates drawn into:
  // vanishing points, directions (radians) and lines.
  std::vector<CVector2<double>>& GetVanishingPoints() { return vanishing_; }
  std::vector<double>& GetDirections() { return directions_; }
  std::vector<std::pair<CVector2<double>, CVector2<double>>>& GetLines() { return lines_; }

 private:
  TCamera3D camera_;
  CObjects3DList* objects_ = nullptr;
  std::vector<CVector2<double>> vanishing_;
  std::vector<double> directions_;
  std::vector<std::pair<CVector2<double>, CVector2<double>>> lines_;
};

}  // namespace gesk
