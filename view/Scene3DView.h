#pragma once

// The interactive preview of a 3D scene in the 3D editor: the scene drawn
// into a picture fitted to the window, picking by click, camera orbit and
// pan with Alt held, moving the current object on the floor or up and
// down, turning it with three sliders or the arrow keys, and zooming with
// keys or the wheel. The editor forwards its window's events and sets the
// mode; every change is drawn and presented at once.

#include <cstdint>

#include "image/Image32.h"
#include "image/ImageView.h"
#include "image/NRect.h"

namespace gesk {

class CObject3D;
class CScene3D;
class CWindowSurface;

class CScene3DView {
 public:
  enum : int32_t { kModeSelect = 0, kModeMove = 1, kModeRotate = 2 };
  // What a mouse move did.
  enum : int32_t { kNothing = 0, kTurned = 1, kMoved = 2, kRefused = 3 };
  // The three sliders of rotate mode.
  enum : int32_t { kSliderY = 0, kSliderX = 1, kSliderZ = 2 };
  static constexpr int32_t kSliderLength = 180;

  explicit CScene3DView(CScene3D* scene);  // not owned
  CScene3DView(const CScene3DView&) = delete;
  CScene3DView& operator=(const CScene3DView&) = delete;

  // The pictures take the window's size (the render the viewport's aspect
  // fitted into it), then the scene is drawn.
  void Resize(CWindowSurface& window, int32_t w, int32_t h);
  // button 0 left, 1 right. Returns what MouseMove returns.
  int32_t MouseDown(CWindowSurface& window, int32_t x, int32_t y, int32_t button);
  int32_t MouseMove(CWindowSurface& window, int32_t x, int32_t y);
  void MouseUp();
  // A Windows virtual-key code.
  void KeyDown(CWindowSurface& window, int32_t key);
  void ZoomIn(CWindowSurface& window);
  void ZoomOut(CWindowSurface& window);

  // The object under a window point (see CScene3D::Pick).
  int32_t PickAt(int32_t x, int32_t y) const;
  bool CanTurnX() const;
  bool CanTurnY() const;
  bool CanTurnZ() const;

  void Draw(CWindowSurface& window);
  void Present(CWindowSurface& window);

  void SetMode(int32_t mode) { mode_ = mode; }
  int32_t GetMode() const { return mode_; }
  // Drawn under the scene when set (not owned).
  void SetBackground(const CImage32* image) { background_ = image; }
  void SetViewport(const NRECT& rect) { viewport_ = rect; }
  const CImageView& GetWindowImage() const { return window_; }
  const CImage32& GetRenderImage() const { return render_; }
  // The slider's place in the window.
  NRECT GetSliderRect(int32_t slider) const;

  // Steps for the camera distance d: zoom, camera pan and object move.
  static double ZoomStep(double d);
  static double PanStep(double d);
  static double MoveStep(double d);

 private:
  CObject3D* Current() const;
  bool CanTurn(int32_t slider) const;
  void DrawSliders();
  // The render image's top-left in the window.
  int32_t OffsetX() const { return window_.Width() / 2 - render_.Width() / 2; }
  int32_t OffsetY() const { return window_.Height() / 2 - render_.Height() / 2; }

  CScene3D* scene_;
  CImageView window_;
  CImage32 render_;
  CImage32 shadow_;
  const CImage32* background_ = nullptr;
  NRECT viewport_{0, 0, 640, 480};
  uint8_t dragging_ = 0;
  int32_t lastX_ = 0, lastY_ = 0;
  int32_t button_ = 0;
  uint8_t grabs_[3] = {0, 0, 0};
  int32_t mode_ = kModeSelect;
};

}  // namespace gesk
