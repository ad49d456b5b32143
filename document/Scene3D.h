#pragma once

// The camera and renderer of a 3D scene object: projects its object list in
// perspective into a viewport, draws every visible object as a wireframe
// with grid lines, the horizon and flattened shadows, marks the selected
// object's handle icons and records the vanishing points and parallel
// directions of its faces for perspective guides, and tells which object
// lies under a point.

#include <cstdint>
#include <utility>
#include <vector>

#include "document/Object3D.h"
#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

class CImage32;

class CScene3D {
 public:
  static constexpr uint32_t kIconKey = 0xFF0000FF;  // left out of icons
  static constexpr double kFarAway = 999999999.9;
  // The grid lines of one render may walk this many pixel columns or rows,
  // each line counting kGridLineWork more; lines beyond it are left out.
  // Scenes people draw stay far below it; a file asking for 10,000 steps
  // divided 1,000 times each would otherwise take minutes.
  static constexpr int64_t kGridLineWork = 16;
  static constexpr int64_t kGridWorkBudget = int64_t(1) << 25;

  CScene3D();

  TCamera3D& GetCamera() { return camera_; }
  const TCamera3D& GetCamera() const { return camera_; }
  // The camera (eye updated), culling and shadowing of the source.
  void CopyFrom(const CScene3D& source);

  void SetObjects(CObjects3DList* objects) { objects_ = objects; }
  CObjects3DList* GetObjects() const { return objects_; }
  void SetCollectVanishing(bool on) { collect_ = on ? 1 : 0; }
  void SetFadeOthers(bool on) { fade_ = on ? 1 : 0; }
  bool GetCulling() const { return culling_ != 0; }
  void SetCulling(bool on) { culling_ = on ? 1 : 0; }
  bool GetShadowing() const { return shadowing_ != 0; }
  void SetShadowing(bool on) { shadowing_ = on ? 1 : 0; }
  // Handle icon 0, 1 or 2 (not owned; null for none).
  void SetIcon(const CImage32* image, int32_t index);

  // The scene camera takes the camera object's target, distance, turns and
  // view angle.
  void SetCameraFromObject(const TCameraBlock& block);
  bool CameraEquals(const TCameraBlock& block) const;

  // The rectangle drawn into, with the projection scale (its diagonal), the
  // focal length of the view angle and the camera's roll.
  void SetViewport(const NRECT& rect);
  const NRECT& GetViewport() const { return viewport_; }
  double GetScale() const { return scale_; }
  double GetFocal() const { return focal_; }
  double GetNearZ() const { return nearZ_; }

  // A camera-space point in viewport coordinates (not finite for points the
  // camera cannot see sensibly; callers check).
  CVector2<double> Project(const CVector3D& p) const;
  // Cuts the segment at the near plane: 0 when it lies wholly before it,
  // else 1 with the nearer end moved onto the plane when it crossed.
  int32_t ClipToNear(CVector3D& a, CVector3D& b) const;

  CMatrix3D GetViewMatrix() const;
  CMatrix3D GetObjectMatrix(const CObject3D& object) const;

  // The whole scene: horizon, objects back to front, the current mesh's
  // bounding box, and shadows into the shadow image when shadowing is on.
  void Render(CImage32& colour, CImage32& shadow, const NRECT& viewport);
  void RenderObject(CImage32& image, const NRECT& viewport, const CObject3D& object, bool selected);
  void RenderShadow(CImage32& shadow, const NRECT& viewport, const CObject3D& object,
                    bool selected);
  // The index of the object under a viewport point; when none, the stage's
  // (-1 without one).
  int32_t Pick(const NRECT& viewport, int32_t x, int32_t y);

  // The drawing steps, on camera-space points.
  void DrawLine3D(CImage32& image, CVector3D a, CVector3D b, uint32_t colour,
                  int32_t thickness) const;
  void FillPolygon3D(CImage32& image, const std::vector<CVector3D>& points, uint32_t colour) const;
  void DrawIcon(CImage32& image, const CVector3D& a, const CVector3D& b, int32_t k) const;
  void DrawGridLines(CImage32& image, const CVector3D& a, const CVector3D& b, const CVector3D& c,
                     const CVector3D& d, uint32_t colour, int32_t n) const;

  // Perspective guides of the last drawing, in the coordinates drawn into:
  // vanishing points, directions (radians) and lines (none are found yet).
  std::vector<CVector2<double>>& GetVanishingPoints() { return vanishing_; }
  std::vector<double>& GetDirections() { return directions_; }
  std::vector<std::pair<CVector2<double>, CVector2<double>>>& GetLines() { return lines_; }

 private:
  void CollectGuides(const CVector3D* p);
  void RenderScene(CImage32& colour, CImage32& shadow, const NRECT& viewport);

  TCamera3D camera_;
  CObjects3DList* objects_ = nullptr;
  const CImage32* icons_[3] = {nullptr, nullptr, nullptr};
  std::vector<CVector2<double>> vanishing_;
  std::vector<double> directions_;
  std::vector<std::pair<CVector2<double>, CVector2<double>>> lines_;
  uint8_t collect_ = 1;
  uint8_t fade_ = 0;
  double nearZ_ = 2.0;
  uint8_t culling_ = 0;
  uint8_t shadowing_ = 1;
  NRECT viewport_{0, 0, 640, 480};
  double scale_ = 0.0;
  double focal_ = 1.0;
  double roll_ = 0.0;
  mutable int64_t gridWorkLeft_ = kGridWorkBudget;
  bool rendering_ = false;
};

// 0 when the segment runs mostly along x, 1 along y, else 2.
int32_t DominantAxis(const CVector3D& a, const CVector3D& b);
// The first axis that is neither p nor q.
int32_t ThirdAxis(int32_t p, int32_t q);
// PolygonOrientation of projected points comes from image/LineOutline.h.

}  // namespace gesk
