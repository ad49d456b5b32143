// Zooming with the pointer: the drag in steps, and the click.

#include "input/ZoomDrag.h"

#include "document/ToolState.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

bool ZoomKeysHeld(const CMangaEvent& ev) {
  return ev.GetTempTool() == kTempZoomOut || ev.GetTempTool() == kTempZoomIn;
}

}  // namespace

TRefreshFlags CZoomDrag::Press(CMangaEvent& /*ev*/, CWindowSurface* /*wnd*/, int /*button*/,
                               int32_t /*x*/, int32_t y) {
  // The distance that triggers a zoom step is measured from here.
  anchorY_ = y;
  return 0;
}

TRefreshFlags CZoomDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/, int32_t y,
                              double /*dx*/, double /*dy*/) {
  if (!ev.IsMouseDown() || !ZoomKeysHeld(ev)) return 0;
  CMangaView& view = *ev.GetView();
  // The first step needs more than 60 pixels, later ones more than 30. After a press at y 300,
  // moving up to 239 zooms out and puts the anchor there; the next step out comes at 208.
  const int32_t step = active_ ? 30 : 60;
  const int32_t d = y - anchorY_;
  if (d < -step) {
    CWaitCursorScope wait;
    // Each step zooms about the place of the press, not the moving pointer, so the centre doesn't
    // wander during the drag.
    view.ZoomOutAt(wnd, int32_t(ev.PressPos().viewX), int32_t(ev.PressPos().viewY));
  } else if (d > step) {
    CWaitCursorScope wait;
    view.ZoomInAt(wnd, int32_t(ev.PressPos().viewX), int32_t(ev.PressPos().viewY));
  } else {
    return 0;
  }
  ev.GetView()->ForgetScrollImage();
  ev.SetFastViewShown(false);
  // The anchor jumps to the pointer however far it went, so one move makes at most one step.
  anchorY_ = y;
  active_ = true;
  return kZoomRefresh;
}

TRefreshFlags CZoomDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t /*x*/,
                                 int32_t y) {
  // A drag that has already zoomed must not zoom once more as a click. The flag is cleared before
  // returning, so the next press starts with the long first step again.
  const bool dragged = active_;
  active_ = false;
  if (dragged) return 0;
  CMangaView& view = *ev.GetView();
  const TToolState& tool = *ev.GetToolState();
  bool zoomed = false;
  // With a temporary zoom tool the click zooms at the pointer.
  if (ZoomKeysHeld(ev)) {
    CWaitCursorScope wait;
    if (ev.GetTempTool() == kTempZoomOut)
      view.ZoomOutAt(wnd, int32_t(ev.Pointer().viewX), int32_t(ev.Pointer().viewY));
    else
      view.ZoomInAt(wnd, int32_t(ev.Pointer().viewX), int32_t(ev.Pointer().viewY));
    zoomed = true;
  }
  // The zoom tool proper zooms centred, and only for button 0 with no key held and no box
  // transform running.
  if ((tool.IsZoomIn() || tool.IsZoomOut()) && button == 0 && ev.NoKeyHeld() &&
      !view.IsTransforming()) {
    CWaitCursorScope wait;
    if (tool.IsZoomIn())
      view.ZoomInCentred(wnd);
    else
      view.ZoomOutCentred(wnd);
    zoomed = true;
  }
  if (!zoomed) return 0;
  ev.GetView()->ForgetScrollImage();
  ev.SetFastViewShown(false);
  anchorY_ = y;
  return kZoomRefresh;
}

void CZoomDrag::OnPress(CMangaEvent& ev, TInputEvent& e) { Press(ev, e.wnd, e.button, e.x, e.y); }

void CZoomDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  // The flags are added to those already in the event, so a refresh asked for elsewhere is kept.
  e.flags |= Move(ev, e.wnd, e.x, e.y, e.dx, e.dy);
}

void CZoomDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
}

int32_t CZoomDrag::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsZoomOut()) return kCursorZoomOut;
  if (tool.IsZoomIn()) return kCursorZoomIn;
  return -1;
}

}  // namespace gesk
