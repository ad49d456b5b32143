/*
 * Turns mouse and key input into changes of the scene's current object or camera, then redraws the
 * preview. MouseDown records the position, button and grabbed slider that MouseMove works from,
 * and MouseUp clears the drag. Draw renders the scene and its shadow into two pictures of equal
 * size, composes them over a checkerboard in the window picture, adds the sliders and presents the
 * result. Picking and drawing share the same centring offsets, so a click meets the object seen
 * there. Resize sets the size of all three pictures and has to come before a useful Draw.
 */
#include "view/Scene3DView.h"

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "document/Scene3D.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/Vector2.h"
#include "image/WindowSurface.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kCheckerA = 0xFFD0D0D0, kCheckerB = 0xFFE8E8E8;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;
// Fills the shadow picture before rendering and serves as the key when it is blitted, so both uses
// must keep the same value.
constexpr uint32_t kShadowKey = 0xFFFF0000;
constexpr int kShadowOpacity = 16;
constexpr int kHalfSlider = CScene3DView::kSliderLength / 2;  // pi

// The multiples of 15 degrees just above and just below a.
int32_t StepAbove(int32_t a) {
  // Integer division truncates toward zero, so negatives are biased by 14 to round down: -20 gives
  // q = -2 and the result -15. A multiple moves on a full step, 30 to 45.
  const int32_t q = a >= 0 ? a / 15 : -((-a + 14) / 15);  // floor
  return (q + 1) * 15;
}
int32_t StepBelow(int32_t a) {
  // The mirror case: 31 gives q = 3 and the result 30, while -20 gives q = -1 and the result -30.
  const int32_t q = a >= 0 ? (a + 14) / 15 : -(-a / 15);  // ceiling
  return (q - 1) * 15;
}

// Degrees truncated toward zero, kept in a range any angle of use fits.
int32_t WholeDegrees(double radians) {
  const double d = RadToDeg(radians);
  if (!std::isfinite(d)) return 0;
  // Clamped before the cast, since converting a double outside the int32_t range is undefined.
  return int32_t(std::clamp(d, -1e6, 1e6));
}

}  // namespace

CScene3DView::CScene3DView(CScene3D* scene) : scene_(scene) {}

// The step grows with the distance, so one key press stays noticeable far out and fine close up.
// Callers pass the magnitude, as every negative d would take the first branch.
double CScene3DView::ZoomStep(double d) {
  if (d < 10) return 1;
  if (d < 30) return 2;
  if (d < 100) return 5;
  if (d < 400) return 10;
  if (d < 600) return 15;
  if (d < 800) return 20;
  if (d < 2000) return 40;
  return 100;
}

double CScene3DView::PanStep(double d) {
  if (d < 10) return 0.1;
  if (d < 30) return 0.25;
  if (d < 100) return 0.5;
  if (d < 500) return 1;
  if (d < 1000) return 2;
  return 5;
}

double CScene3DView::MoveStep(double d) {
  if (d < 300) return 0.25;
  if (d < 1000) return 1;
  if (d < 3000) return 2;
  return 5;
}

// The Y slider ends at W - 30 and y = 30, just where the upright X slider begins, so the two meet
// at a corner without overlapping. Unknown values get the Z slider's place.
NRECT CScene3DView::GetSliderRect(int32_t slider) const {
  const int32_t W = window_.Width(), H = window_.Height();
  switch (slider) {
    case kSliderY:
      return NRECT(W - 210, 10, kSliderLength, 20);
    case kSliderX:
      return NRECT(W - 30, 30, 20, kSliderLength);
    default:
      return NRECT(10, H - 30, kSliderLength, 20);
  }
}

CObject3D* CScene3DView::Current() const {
  const CObjects3DList* objects = scene_ ? scene_->GetObjects() : nullptr;
  return objects ? objects->GetCurrent() : nullptr;
}

bool CScene3DView::CanTurnX() const {
  const CObject3D* o = Current();
  return mode_ == kModeRotate && o && !o->IsStage() && o->type != CObject3D::kCamera;
}

bool CScene3DView::CanTurnZ() const { return CanTurnX(); }

// CanTurnX has already checked that there is a current object, so the order of the two tests
// matters. A nonzero billboard locks only this axis.
bool CScene3DView::CanTurnY() const { return CanTurnX() && Current()->billboard == 0; }

bool CScene3DView::CanTurn(int32_t slider) const {
  return slider == kSliderY ? CanTurnY() : slider == kSliderX ? CanTurnX() : CanTurnZ();
}

void CScene3DView::Resize(CWindowSurface& window, int32_t w, int32_t h) {
  // The window may still show the pictures about to change size.
  window.Forget(window_);
  NRECT fit;
  FitAspectRect(w, h, viewport_.width, viewport_.height, fit);
  // At least one pixel each way, so a window of size 0 still leaves valid pictures.
  render_.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  shadow_.Resize(render_.Width(), render_.Height());
  window_.Resize(std::max(w, 1), std::max(h, 1));
  Draw(window);
}

int32_t CScene3DView::MouseDown(CWindowSurface& window, int32_t x, int32_t y, int32_t button) {
  button_ = button;
  lastX_ = x;
  lastY_ = y;
  dragging_ = 1;
  if (mode_ == kModeRotate) {
    for (int32_t i = 0; i < 3; ++i) {
      if (!GetSliderRect(i).Contains(x, y)) continue;
      if (button == 0) {
        // Only the left button grabs; another button sets the angle to 0 instead.
        grabs_[i] = 1;
      } else if (CObject3D* o = Current()) {
        (i == kSliderY ? o->ry : i == kSliderX ? o->rx : o->rz) = 0.0;
      }
    }
  }
  // With Alt held the press starts a camera drag, so the selection is left alone.
  if (mode_ == kModeSelect && !IsKeyDown(VK_MENU)) {
    CObjects3DList* objects = scene_ ? scene_->GetObjects() : nullptr;
    const int32_t picked = PickAt(x, y);
    if (objects && picked != objects->GetActiveIndex()) objects->SetCurrent(picked);
  }
  // The last position equals this one, so the move is zero for camera and object, but a grabbed
  // slider jumps to the pointer at once and the new state is drawn.
  return MouseMove(window, x, y);
}

int32_t CScene3DView::MouseMove(CWindowSurface& window, int32_t x, int32_t y) {
  CObject3D* o = Current();
  if (!dragging_ || o == nullptr) return kNothing;
  const double dx = double(x) - lastX_, dy = double(y) - lastY_;
  TCamera3D& camera = scene_->GetCamera();
  int32_t result = kNothing;
  if (grabs_[0] || grabs_[1] || grabs_[2]) {
    for (int32_t i = 0; i < 3; ++i) {
      if (!grabs_[i]) continue;
      // Stands unless the grabbed slider's axis can turn, which replaces it with kTurned below.
      result = kRefused;
      if (!CanTurn(i)) continue;
      const NRECT r = GetSliderRect(i);
      // Measured from the slider's middle, not from the last position: 45 pixels along gives 45 /
      // 90 * pi, a quarter turn. The pointer may leave the slider, where the clamp holds the angle
      // at half a turn.
      const double along = i == kSliderX ? y - (r.y + r.height / 2) : x - (r.x + r.width / 2);
      const double angle = std::clamp(along / kHalfSlider * kPi, -kPi, kPi);
      if (i == kSliderY)
        o->ry = -angle;
      else if (i == kSliderX)
        o->rx = angle;
      else
        o->rz = angle;
      result = kTurned;
    }
  } else if (IsKeyDown(VK_MENU)) {
    if (button_ == 0) {
      camera.rx -= dy * 0.01;
      camera.ry -= dx * 0.01;
    } else {
      const double s = PanStep(std::fabs(camera.distance));
      // The pan axes are turned by the camera's own angles, X before Y, so the target follows the
      // drag as seen on screen at any orbit.
      CVector3D r(-1, 0, 0), u(0, 1, 0);
      r.RotateX(camera.rx);
      r.RotateY(camera.ry);
      u.RotateX(camera.rx);
      u.RotateY(camera.ry);
      camera.target += r * (dx * s) + u * (dy * s);
    }
  } else if (mode_ == kModeMove && o->type != CObject3D::kCamera) {
    if (o->IsStage()) {
      result = kRefused;
    } else {
      const double step = MoveStep(std::fabs(camera.distance));
      if (button_ == 0) {
        // Window y grows downward, hence -dy. Rotating by camera.ry makes the drag follow the
        // view's heading on the floor.
        CVector2<double> v(dx, -dy);
        v.Rotate(camera.ry);
        o->MoveXZ(v.x * step, v.y * step);
      } else {
        o->MoveY(-dy * step);
      }
      result = kMoved;
    }
  }
  Draw(window);
  // Stored after use, so each event applies only the movement since the one before it.
  lastX_ = x;
  lastY_ = y;
  return result;
}

void CScene3DView::MouseUp() {
  dragging_ = 0;
  grabs_[0] = grabs_[1] = grabs_[2] = 0;
}

void CScene3DView::KeyDown(CWindowSurface& window, int32_t key) {
  if (scene_ == nullptr) return;
  // Zoom keys come before the mode test and work in every mode; the arrow keys need rotate mode
  // and a current object.
  if (key == VK_PRIOR || key == VK_ADD || key == VK_OEM_PLUS) {
    ZoomIn(window);
    return;
  }
  if (key == VK_NEXT || key == VK_SUBTRACT || key == VK_OEM_MINUS) {
    ZoomOut(window);
    return;
  }
  CObject3D* o = Current();
  if (mode_ != kModeRotate || o == nullptr) return;
  const int32_t a = WholeDegrees(o->rx), b = WholeDegrees(o->ry);
  switch (key) {
    case VK_UP:
      o->rx = DegToRad(StepAbove(a));
      break;
    case VK_DOWN:
      o->rx = DegToRad(StepBelow(a));
      break;
    case VK_RIGHT:
      o->ry = DegToRad(StepAbove(b));
      break;
    case VK_LEFT:
      o->ry = DegToRad(StepBelow(b));
      break;
    default:
      return;
  }
  Draw(window);
}

void CScene3DView::ZoomIn(CWindowSurface& window) {
  if (scene_ == nullptr) return;
  TCamera3D& camera = scene_->GetCamera();
  // The step comes from the distance before the change, so in and out need not cancel: 10 goes in
  // to 8, then out to 9. Nothing stops the distance at zero, hence the magnitude.
  camera.distance -= ZoomStep(std::fabs(camera.distance));
  Draw(window);
}

void CScene3DView::ZoomOut(CWindowSurface& window) {
  if (scene_ == nullptr) return;
  TCamera3D& camera = scene_->GetCamera();
  camera.distance += ZoomStep(std::fabs(camera.distance));
  Draw(window);
}

int32_t CScene3DView::PickAt(int32_t x, int32_t y) const {
  if (scene_ == nullptr) return -1;
  // Window coordinates are moved to the render picture's corner, and the rectangle matches the one
  // Draw renders with; the two must stay alike.
  return scene_->Pick(NRECT(0, 0, render_.Width(), render_.Height()), x - OffsetX(), y - OffsetY());
}

void CScene3DView::Draw(CWindowSurface& window) {
  // Without a current object nothing is drawn or presented, and the window picture keeps its last
  // content.
  if (Current() == nullptr) return;
  window_.FillChecker(kCheckerA, kCheckerB, 16);  // squares of 8 pixels
  render_.Fill(kWhite);
  if (background_) render_.CopyImage(0, 0, *background_);
  shadow_.Fill(kShadowKey);
  // Must precede Render, because the handlers change only the camera's angles, distance and
  // target.
  scene_->GetCamera().UpdateEye();
  scene_->Render(render_, shadow_, NRECT(0, 0, render_.Width(), render_.Height()));

  const int32_t ox = OffsetX(), oy = OffsetY();
  window_.CopyImage(ox, oy, render_);
  TBltParam32 key;
  key.kind = BltKind::kColorKey;
  key.key = kShadowKey;
  key.opacity = kShadowOpacity;
  window_.BlitImage(key, ox, oy, shadow_);
  // One pixel outside the render on each side, so the frame covers none of it.
  window_.DrawRectFrame(ox - 1, oy - 1, render_.Width() + 2, render_.Height() + 2, kBlack, 128);

  const CObject3D* o = Current();
  if (mode_ == kModeRotate && !o->IsStage() && o->type != CObject3D::kCamera) DrawSliders();
  Present(window);
}

void CScene3DView::DrawSliders() {
  // Relies on Draw having found a current object.
  const CObject3D& o = *Current();
  for (int32_t i = 0; i < 3; ++i) {
    const NRECT r = GetSliderRect(i);
    const bool upright = i == kSliderX;
    window_.FillRect(r.x, r.y, r.width, r.height, kWhite);
    for (int k = 0; k < 4; ++k) {
      // Ticks fall at 0, 45, 90 and 135 pixels, which are -180, -90, 0 and 90 degrees; the one at
      // zero is longer.
      const int32_t at = kSliderLength * k / 4, tick = k == 2 ? 6 : 4;
      if (upright)
        window_.BlendHLine(r.x, r.x + tick - 1, r.y + at, kBlack, 128);
      else
        window_.BlendVLine(r.x + at, r.y, r.y + tick - 1, kBlack, 128);
    }
    // The marker where the angle sits: the middle is 0, the ends +-180.
    const double degrees = RadToDeg(i == kSliderY ? -o.ry : i == kSliderX ? o.rx : o.rz);
    // The inverse of MouseMove's mapping, including the negated Y angle: 90 degrees lands at 90 +
    // 45 = 135. Angles beyond half a turn, which the arrow keys can reach, get no marker.
    const double at = kHalfSlider + degrees / 360.0 * kSliderLength;
    if ((i != kSliderY || CanTurnY()) && at >= 0 && at <= kSliderLength) {
      if (upright)
        window_.BlendHLine(r.x, r.x + r.width - 1, r.y + int32_t(at), kRed, 255);
      else
        window_.BlendVLine(r.x + int32_t(at), r.y, r.y + r.height - 1, kRed, 255);
    }
    window_.DrawRectFrame(r.x, r.y, r.width, r.height, kBlack, 255);
  }
  // Shaded last, over the finished slider, to show that it cannot be turned.
  if (!CanTurnY()) {
    const NRECT r = GetSliderRect(kSliderY);
    window_.BlendRect(r.x, r.y, r.width, r.height, kBlack, 64);
  }
}

void CScene3DView::Present(CWindowSurface& window) { window_.DrawToWindow(window); }

}  // namespace gesk
