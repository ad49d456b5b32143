// The brush-size drag: its press, moves and release.

#include "input/BrushSizeDrag.h"

#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/ToolState.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/MangaKeyState.h"
#include "view/MangaView.h"

namespace gesk {

// Changes the brush width by dragging left or right while the brush-size temporary tool is chosen.
// OnPress decides whether a press starts the drag, Press records where it began, each Move adds
// the distance covered since the last one, and Release ends the drag. active_ guards Move and
// Release, so events outside a drag leave the brush alone.
TRefreshFlags CBrushSizeDrag::Press(CMangaEvent& /*ev*/, CWindowSurface* /*wnd*/, int /*button*/,
                                    int32_t x, int32_t /*y*/) {
  active_ = true;
  moved_ = false;
  lastX_ = x;
  return 0;
}

TRefreshFlags CBrushSizeDrag::Move(CMangaEvent& ev, CWindowSurface* /*wnd*/, int32_t x,
                                   int32_t /*y*/, double /*dx*/, double /*dy*/) {
  CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  if (!active_ || brush == nullptr) return 0;
  const int32_t d = x - lastX_;
  if (d != 0) moved_ = true;
  const double w = brush->WidthAtPressure(1.0);
  // A quarter of a unit per pixel at scale 1, and less as the view is zoomed in: 8 to the right
  // adds 2.0 at scale 1 and 1.0 at scale 2. Above a width of 100 the step doubles, so the same 8
  // adds 4.0.
  double change = d * 0.25 / ev.GetView()->GetViewInfo().GetScale();
  if (w > 100) change *= 2.0;
  brush->SetWidth(w + change);
  lastX_ = x;
  return RF_BRUSH_CONTROL;
}

TRefreshFlags CBrushSizeDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/,
                                      int32_t /*x*/, int32_t /*y*/) {
  if (!active_) return 0;
  active_ = false;
  CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  // A click without sideways movement takes the width from R instead.
  if (!moved_ && brush != nullptr) brush->width = brush->R;
  ev.GetView()->Redraw(wnd);
  return RF_BRUSH_CONTROL | RF_BRUSH_LAYOUT;
}

void CBrushSizeDrag::Cancel() {
  active_ = false;
  moved_ = false;
}

void CBrushSizeDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (ev.GetTempTool() != kTempBrushSize || ev.IsDotTool() ||
      !(ev.GetToolState()->IsDrawTool() || ev.IsQuickMask()))
    return;
  Press(ev, e.wnd, e.button, e.x, e.y);
  ev.BeginDrag(*this);
  ev.UpdateStatusTexts();
}

void CBrushSizeDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Move(ev, e.wnd, e.x, e.y, e.dx, e.dy);
}

void CBrushSizeDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
}

int32_t CBrushSizeDrag::Cursor(const CMangaEvent& ev) const {
  if (!ev.GetToolState()->IsPathTool() && ev.GetKeyState()->AltCtrl()) return kCursorFill;
  return -1;
}

}  // namespace gesk
