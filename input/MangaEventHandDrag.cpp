// The hand: scrolling and turning the view by dragging, and the double
// click that sets it upright.

#include "input/HandDrag.h"

#include <utility>

#include "base/SysHelpers.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// A turn is ignored this long after a double click set the view upright.
constexpr uint32_t kUprightPauseMs = 500;

bool Transforming(const CMangaEvent& ev) {
  return ev.GetView() != nullptr && ev.GetView()->IsTransforming();
}

}  // namespace

// The hand scrolls either through the held keys or through its own tool. Only the keys work while
// the view is transforming, and the hand-rotate tool rules scrolling out altogether. Together with
// the matching tests in IsRotating, this means the two are never true at once.
bool CHandDrag::IsScrolling(const CMangaEvent& ev) const {
  const TToolState* tool = ev.GetToolState();
  if (!ev.NoDragActive() || (tool && tool->IsHandRotate())) return false;
  if (scrollKeys_ && ev.GetTempTool() == kTempHandScroll && ev.IsMouseDown()) return true;
  return tool && tool->IsHandMove() && ev.IsMouseDown() && !Transforming(ev);
}

bool CHandDrag::IsRotating(const CMangaEvent& ev) const {
  const TToolState* tool = ev.GetToolState();
  if (!ev.NoDragActive() || (tool && tool->IsHandMove())) return false;
  if (rotateKeys_ && ev.GetTempTool() == kTempHandRotate && ev.IsMouseDown()) return true;
  return tool && tool->IsHandRotate() && ev.IsMouseDown() && !Transforming(ev);
}

void CHandDrag::ChangeTemporaryTool(CMangaEvent& ev, CWindowSurface* wnd, int32_t from,
                                    int32_t to) {
  // UpdateTemporaryTool calls this before it stores the new tool. Letting the keys go in the
  // middle of a drag restores the full view at once.
  if (from == kTempHandScroll) {
    if (ev.IsMouseDown()) ev.DoRestoreFullView(wnd);
    scrollKeys_ = false;
  } else if (from == kTempHandRotate) {
    if (ev.IsMouseDown()) ev.DoRestoreFullView(wnd);
    rotateKeys_ = false;
  }
  if (to == kTempHandScroll) scrollKeys_ = true;
  if (to == kTempHandRotate) rotateKeys_ = true;
}

TRefreshFlags CHandDrag::Press(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/, int32_t /*x*/,
                               int32_t /*y*/) {
  const TToolState* tool = ev.GetToolState();
  // Remembered so that Release still finishes a drag begun with a hand tool when IsScrolling and
  // IsRotating no longer hold by then.
  toolDrag_ = (IsScrolling(ev) || IsRotating(ev)) && tool != nullptr &&
              (tool->IsHandMove() || tool->IsHandRotate());
  // Unless the quick view is up already, it is painted here with refresh set; the moves then paint
  // with cached alone.
  if ((IsScrolling(ev) || IsRotating(ev)) && !Transforming(ev) && !ev.IsFastViewShown()) {
    CWaitCursorScope wait;
    TPaintFlags paint;
    paint.cached = 1;
    paint.refresh = 1;
    ev.GetView()->Paint(wnd, paint);
    ev.SetFastViewShown(true);
  }
  return 0;
}

TRefreshFlags CHandDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/, int32_t /*y*/,
                              double dx, double dy) {
  if (!IsScrolling(ev)) return 0;
  CMangaView& view = *ev.GetView();
  view.GetViewInfo().ScrollByScreenDelta(dx, dy);
  if (!view.IsTransforming()) {
    TPaintFlags paint;
    paint.cached = 1;
    view.Paint(wnd, paint);
  } else {
    // Only the held keys can scroll a transforming view, and here the vector layers are updated
    // and the view redrawn instead of using the cached paint.
    view.UpdateVectorLayers(false, false, -1);
    view.Redraw(wnd);
  }
  view.UpdateScrollPosition();
  return 0;
}

void CHandDrag::Turn(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX, int32_t prevY, int32_t x,
                     int32_t y) {
  // Keeps the second click of a double click from turning the view again while the button is still
  // down: with uprightTick_ at 10000, moves count again from 10500.
  if (!IsRotating(ev) || GetTickMs() - uprightTick_ < kUprightPauseMs) return;
  CMangaView& view = *ev.GetView();
  const int32_t cx = view.GetViewWidth() / 2, cy = view.GetViewHeight() / 2;
  const double a0 = AngleOf(prevY - cy, prevX - cx);
  const double a1 = AngleOf(y - cy, x - cx);
  // Moving from right of the middle to straight below it gives a quarter turn, as from (500, 300)
  // to (400, 400) in an 800 by 600 view. The sign flips when the view is mirrored.
  const double d = a1 - a0;
  view.RotateBy(wnd, view.GetViewInfo().IsMirrored() ? d : -d);
  view.UpdateScrollPosition();
}

TRefreshFlags CHandDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/,
                                 int32_t /*x*/, int32_t /*y*/) {
  const bool toolDrag = std::exchange(toolDrag_, false);
  if (!toolDrag && !IsScrolling(ev) && !IsRotating(ev)) return 0;
  // With a key still held the quick view stays up for the next drag, and KeyUp restores the full
  // view later.
  if (ev.NoKeyHeld()) ev.DoRestoreFullView(wnd);
  return RF_NAVI;
}

TRefreshFlags CHandDrag::DoubleClick(CMangaEvent& ev, CWindowSurface* wnd) {
  if (!ev.GetToolState()->IsHandRotate() && !rotateKeys_) return 0;
  CWaitCursorScope wait;
  CMangaView& view = *ev.GetView();
  view.SetRotation(wnd, 0, true);
  view.UpdateScrollPosition();
  ev.DoRestoreFullView(wnd);
  // Read after the redraw, so a slow repaint does not use up the pause.
  uprightTick_ = GetTickMs();
  return RF_NAVI;
}

int32_t CHandDrag::Cursor(const CMangaEvent& ev) const {
  // GetCursorKind asks no state for a cursor without a tool state, so the pointer is not null
  // there.
  const TToolState& tool = *ev.GetToolState();
  int32_t kind = -1;
  if (tool.IsHandMove() || scrollKeys_) kind = kCursorHand;
  if (tool.IsHandRotate() || rotateKeys_) kind = kCursorHandRotate;
  return kind;
}

void CHandDrag::OnPress(CMangaEvent& ev, TInputEvent& e) { Press(ev, e.wnd, e.button, e.x, e.y); }

void CHandDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  Move(ev, e.wnd, e.x, e.y, e.dx, e.dy);
  Turn(ev, e.wnd, e.prevX, e.prevY, e.x, e.y);
}

void CHandDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
  // A key pressed while a stroke ran may have left the quick view up.
  if (ev.GetStrokeDrag().KeyDuringStroke()) ev.DoRestoreFullView(e.wnd);
}

}  // namespace gesk
