// Moving the selection: the press, the outline while it moves, and the move
// at the release.

#include "input/SelectionMoveDrag.h"

#include <cmath>

#include "document/ToolState.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/MangaKeyState.h"
#include "ops/SelectOps.h"
#include "view/MangaView.h"

namespace gesk {

TRefreshFlags CSelectionMoveDrag::Press(CMangaEvent& ev, CWindowSurface* /*wnd*/, int /*button*/,
                                        int32_t /*x*/, int32_t /*y*/) {
  active_ = true;
  ev.UpdateMoveStatus();
  return 0;
}

TRefreshFlags CSelectionMoveDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/,
                                       int32_t /*y*/, double /*dx*/, double /*dy*/) {
  const TToolState& tool = *ev.GetToolState();
  if (!active_ || !ev.ComputeGates().select ||
      !(tool.IsSelectWand() || tool.IsSelectRange() || tool.IsSelectPolygon()))
    return 0;
  ev.GetView()->Present(wnd);
  ev.UpdateMoveStatus();
  return 0;
}

TRefreshFlags CSelectionMoveDrag::Release(CMangaEvent& ev, CWindowSurface* /*wnd*/, int /*button*/,
                                          int32_t /*x*/, int32_t /*y*/) {
  if (!active_) return 0;
  // The drag ends here whatever tool a shortcut chose meanwhile: left
  // running, it would move the selection at some later release.
  const int32_t mx = int32_t(std::floor(DeltaX(ev) + 0.5));
  const int32_t my = int32_t(std::floor(DeltaY(ev) + 0.5));
  active_ = false;
  if (ev.ComputeGates().select && (mx != 0 || my != 0)) MoveSelection(&ev, nullptr, mx, my);
  return 0;
}

double CSelectionMoveDrag::DeltaX(const CMangaEvent& ev) const {
  return active_ ? ev.GetCanvasX() - ev.PressPos().canvasX : 0.0;
}

double CSelectionMoveDrag::DeltaY(const CMangaEvent& ev) const {
  return active_ ? ev.GetCanvasY() - ev.PressPos().canvasY : 0.0;
}

void CSelectionMoveDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (!e.gates.select || !ev.GetToolState()->IsSelectTool() || !ev.NoKeyHeld() || e.button != 0 ||
      ev.IsQuickMask() || !ev.IsSelectedUnderPointer() || !ev.GetPoints().empty())
    return;
  Press(ev, e.wnd, e.button, e.x, e.y);
  ev.BeginDrag(*this);
}

// When the drag is not the current one, what it asks to refresh is not
// asked for.
void CSelectionMoveDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  Move(ev, e.wnd, e.x, e.y, e.dx, e.dy);
}

void CSelectionMoveDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  Release(ev, e.wnd, e.button, e.x, e.y);
}

namespace {

// The three-step cursors of the selection tools: plain, only Shift, only
// Ctrl.
int32_t ByModifier(const CMangaKeyState& keys, int32_t plain) {
  if (keys.OnlyShift()) return plain + 1;
  if (keys.OnlyCtrl()) return plain + 2;
  return plain;
}

}  // namespace

int32_t CSelectionMoveDrag::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaKeyState& keys = *ev.GetKeyState();
  int32_t kind = -1;
  if (tool.IsSelectRect()) kind = ByModifier(keys, kCursorSelectRect);
  if (tool.IsSelectEllipse()) kind = ByModifier(keys, kCursorSelectEllipse);
  if (tool.IsSelectPolygon()) kind = ByModifier(keys, kCursorPolygon);
  if (tool.IsSelectRope()) kind = ByModifier(keys, kCursorLasso);
  if (tool.IsSelectWand())
    kind = ev.IsPointerInCanvas() ? ByModifier(keys, kCursorWand) : kCursorRefused;
  if (tool.IsSelectRange())
    kind = ev.IsPointerInCanvas() ? ByModifier(keys, kCursorRange) : kCursorRefused;
  if (tool.IsSelectTool() && !ev.IsQuickMask() && keys.IsNoModifierOnly() &&
      ev.IsSelectedUnderPointer())
    kind = kCursorOverSelection;
  return kind;
}

}  // namespace gesk
