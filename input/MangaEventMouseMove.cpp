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
  const int32_t prevX = int32_t(pointer_.viewX), prevY = int32_t(pointer_.viewY);
  const double dx = x - pointer_.viewX, dy = y - pointer_.viewY;
  snapDrag_.FollowPointer(dx, dy);
  PointerPositions(x, y, pointer_.canvasX, pointer_.canvasY, pointer_.snapX, pointer_.snapY,
                   pointer_.snapViewX, pointer_.snapViewY);
  pointer_.viewX = x;
  pointer_.viewY = y;

  if (scriptBase_.TakesMove(*this, wnd)) return 0;
  if (objectDrag_.TakesIgnoredMove()) {
    mouseDown_ = false;
    return 0;
  }
  UpdateStatusTexts();
  UpdateLayerPickStatus();
  const TGates gates = ComputeGates();
  if (align != nullptr) {
    align->pointerX = pointer_.canvasX;
    align->pointerY = pointer_.canvasY;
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
