// The move and rotate tools' drag: its press, moves and the committing
// release.

#include "input/MoveToolDrag.h"

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/ToolState.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/StrokePoints.h"
#include "input/WaitCursor.h"
#include "ops/MoveOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

// Only chooses the kind of drag by setting pixelMove_, layerMove_ or layerRotate_. Move then shows
// a preview according to the flag, and Release commits it.
TRefreshFlags CMoveToolDrag::Press(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/, int32_t x,
                                   int32_t y) {
  CMangaView& view = *ev.GetView();
  CMangaEngine& engine = *view.GetEngine();
  CMangaLayer* layer = engine.GetCurrentLayer();
  const TToolState& tool = *ev.GetToolState();
  const bool ctrl = IsKeyDown(VK_CONTROL);
  if (layer != nullptr && layer->GetType() == kLayerVector) {
    // The outlines are those of each object's last render, which may have
    // been a panel's picture since: the caches are drawn again first.
    int32_t foundLayer = -1, foundObject = -1;
    if (ctrl) {
      view.RenderVectorLayers(false, -1);
      if (FindObjectUnderPoint(view, x, y, foundLayer, foundObject)) {
        CVectorList& list = engine.GetLayer(foundLayer)->GetVectorList();
        // Ctrl changes the current object only when the one found is of type 11; any other hit
        // leaves the list's choice as it was.
        if (list.GetItem(foundObject)->GetType() == 11) list.SetCurrent(foundObject);
      }
    }
    // Taken once per press and kept, so that each preview step in Move and the final RotateLayer
    // in Release turn about the same point, even while the objects are turning.
    layer->GetMarkedPathCentre(centreX_, centreY_);
  }
  if (tool.IsMove()) {
    // Pixels move only when the press lies inside the selection on a layer that is not a vector
    // layer. Every other press of the move tool moves the whole layer, including when there is no
    // current layer; Move then returns at once.
    if (ev.IsSelectedUnderPointer() && layer != nullptr && layer->GetType() != kLayerVector) {
      CWaitCursorScope wait;
      pixelMove_ = true;
      // Ctrl passes false here. It is read once, at the press, so letting go of the key during the
      // drag does not change the move; Cursor shows the copy cursor for the same key.
      view.BeginMove(!ctrl);
      view.Redraw(wnd);
    } else {
      layerMove_ = true;
    }
  }
  if (tool.IsRotate()) layerRotate_ = true;
  ev.UpdateMoveStatus();
  return 0;
}

// dx and dy are the step since the previous pointer move, not the distance from the press, so each
// call adds to what earlier calls left.
TRefreshFlags CMoveToolDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/,
                                  int32_t /*y*/, double dx, double dy) {
  CMangaView& view = *ev.GetView();
  CMangaEngine& engine = *view.GetEngine();
  CMangaLayer* layer = engine.GetCurrentLayer();
  if (layer == nullptr) return 0;
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsMove() && (layerMove_ || pixelMove_)) {
    // Screen pixels become canvas units here. At scale 2, without mirroring or rotation, a step of
    // 10 pixels moves the layer by 5.
    const CVector2<double> v = ev.CanvasDelta(dx, dy);
    if (layerMove_) {
      const int32_t group = layer->GetGroup();
      for (int32_t i = 0; i < engine.GetLayerCount(); ++i) {
        CMangaLayer* other = engine.GetLayer(i);
        // Group -1 means no group: then just the current layer gets the offset. Otherwise each
        // layer with the same group number gets the same offset, which keeps the group together.
        if (other == layer || (group != -1 && other != nullptr && other->GetGroup() == group))
          other->AddMoveOffset(v.x, v.y);
      }
      view.UpdateVectorLayers(true, false, -1);
    } else {
      view.MoveBy(v.x, v.y);
    }
    view.Redraw(wnd);
    ev.UpdateMoveStatus();
  }
  if (tool.IsRotate() && layerRotate_) {
    // Only horizontal movement turns the objects, and dx is taken in screen pixels, so the zoom
    // does not alter the rate: 50 pixels to the right add 0.5 to the angle.
    layer->RotateMarkedObjects(0.01 * dx, centreX_, centreY_);
    view.UpdateVectorLayers(true, false, -1);
    view.Redraw(wnd);
  }
  return 0;
}

TRefreshFlags CMoveToolDrag::Release(CMangaEvent& ev, CWindowSurface* /*wnd*/, int /*button*/,
                                     int32_t /*x*/, int32_t /*y*/) {
  TRefreshFlags flags = 0;
  // What the press began is committed, also when a shortcut chose another
  // tool during the drag (the layer would keep its offset unrecorded).
  if (IsActive() && ev.ComputeGates().edit) {
    CWaitCursorScope wait;
    if (layerMove_) flags |= CommitLayerMove(&ev, nullptr, 1);
    if (pixelMove_) flags |= MoveSelectedPixels(&ev, nullptr);
    if (layerRotate_) flags |= RotateLayer(&ev, nullptr, centreX_, centreY_);
  }
  // Cleared even when the edit gate refused the commit; a flag left set would make the next
  // release commit a drag that its press never began.
  layerMove_ = pixelMove_ = layerRotate_ = false;
  return flags;
}

// Commits nothing and leaves the layer's offsets alone; it only forgets which drag was running and
// its centre.
void CMoveToolDrag::Cancel() {
  layerMove_ = pixelMove_ = layerRotate_ = false;
  centreX_ = centreY_ = 0;
}

void CMoveToolDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (e.gates.edit && e.gates.raw && ev.GetToolState()->IsTransformTool() && ev.IsPlainKeyState())
    Press(ev, e.wnd, e.button, e.x, e.y);
}

// The move and rotate tools, and objects moved whole.
void CMoveToolDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  // Computed afresh instead of read from e, so they reflect the layer and view as the states
  // before this one in the move order left them.
  const TInputGates gates = ev.ComputeGates();
  if (!gates.select || !ev.IsMouseDown()) return;
  if (ev.GetView()->GetEngine()->GetCurrentLayer() == nullptr) return;
  if (gates.edit)
    Move(ev, e.wnd, int32_t(ev.Pointer().viewX), int32_t(ev.Pointer().viewY), e.dx, e.dy);
  // Outside the edit test on purpose of order: objects moved whole take their step here, while
  // CObjectMoveDrag::OnMove handles only hovering and reshaping. The call does nothing unless
  // hover_.textMove is set.
  ev.GetObjectDrag().MoveObjects(ev, e.wnd, e.dx, e.dy);
}

void CMoveToolDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
}

// Returns -1 when neither tool is chosen, leaving the cursor to others. The current layer is
// dereferenced without a test, so callers must make sure there is one.
int32_t CMoveToolDrag::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaLayer& layer = *ev.GetView()->GetEngine()->GetCurrentLayer();
  if (tool.IsMove()) {
    int32_t kind = kCursorRefused;
    if (layer.CanMove()) kind = layer.GetGroup() < 0 ? kCursorMove : kCursorMoveInGroup;
    // Tested last so that a selection under the pointer overrides the layer cursors, just as Press
    // prefers the pixel move.
    if (layer.IsRaster() && ev.IsSelectedUnderPointer())
      kind = IsKeyDown(VK_CONTROL) ? kCursorCopySelection : kCursorMoveSelection;
    return kind;
  }
  if (tool.IsRotate()) return layer.HasMarkedPathObject() ? kCursorRotate : kCursorRefused;
  return -1;
}

void CMoveToolDrag::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  if (ev.IsMouseDown() && ev.GetToolState() != nullptr && ev.GetToolState()->IsMove())
    e.repaint = true;
}

}  // namespace gesk
