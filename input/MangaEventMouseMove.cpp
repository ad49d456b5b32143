// The pointer move over the canvas: the pointer in every coordinate system,
// then the states in the move's order (input/MangaEvent.cpp): the freehand
// stroke, the drags the press armed, the hover tests and the rubber-band
// previews.

#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "input/MangaEvent.h"
#include "view/MangaView.h"

namespace gesk {

TRefreshFlags CMangaEvent::MouseMove(CWindowSurface* wnd, int button, int32_t x, int32_t y) {
  if (view_ == nullptr || view_->GetEngine() == nullptr || toolState_ == nullptr ||
      control_ == nullptr)
    return 0;
  CMangaEngine* engine = view_->GetEngine();
  CMangaAlign* align = engine->GetAlign();
  view_->SetMousePosition(x, y);
  const int32_t prevX = int32_t(mouseX_), prevY = int32_t(mouseY_);
  const double dx = x - mouseX_, dy = y - mouseY_;
  motion_ = CVector2<double>(0.7 * (motion_.x + dx), 0.7 * (motion_.y + dy));
  PointerPositions(x, y, canvasX_, canvasY_, snapX_, snapY_, snapMouseX_, snapMouseY_);
  mouseX_ = x;
  mouseY_ = y;

  const bool basePoint = IsBasePointScriptBrush();
  view_->SetBasePointCursor(basePoint);
  if (basePoint && align != nullptr) {
    align->scriptPointer = CVector2<double>(canvasX_, canvasY_);
    if (scriptPreviewShown_) {
      DrawCrosshair(wnd);
      return 0;
    }
  }
  if (ignoreNextMove_) {
    ignoreNextMove_ = false;
    objectDrag_.StopObjectMove();
    mouseDown_ = false;
    return 0;
  }
  UpdateStatusTexts();
  UpdateLayerPickStatus();
  const TGates gates = ComputeGates();
  if (align != nullptr) {
    align->pointerX = canvasX_;
    align->pointerY = canvasY_;
  }
  TInputEvent e(wnd, button, x, y, gates, 0);
  e.prevX = prevX;
  e.prevY = prevY;
  e.dx = dx;
  e.dy = dy;
  HandOn(moveOrder_, &CInputState::OnMove, e, true);
  if (e.stop) return 0;
  if (!strokeDrag_.IsActive()) view_->PresentRulers(wnd);
  return e.flags;
}

}  // namespace gesk
