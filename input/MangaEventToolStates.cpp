// The tools' own states in the press, move and release.

#include <cmath>
#include <vector>

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/PixelValue.h"
#include "input/CursorKinds.h"
#include "input/DragConstraints.h"
#include "input/InputProgress.h"
#include "input/MangaEvent.h"
#include "input/ToolStates.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

// Turns pointer and key events into the work of the tools: brush outline, script base point, stamp
// source, layer pick, lines, colour pick, polygons, fills, shapes and gradations. Handlers test
// the tool, the keys and the event's gates first, so an event meant for another tool passes
// through without effect. They take the press and pointer positions from CMangaEvent, call an edit
// operation, and report what to refresh through e.flags. Moves draw previews and releases commit,
// with PressedWithTool guarding drags whose tool changed on the way. What lasts between events is
// little, such as the stamp's offset and the polygon's points.
void CBrushOutlineState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  CMangaView& view = *ev.GetView();
  const CMangaSystem* system = view.GetEngine()->GetSystem();
  const bool sizing = ev.GetSizeDrag().IsActive();
  // A running size drag shows the outline even when the setting is off.
  if (!((system != nullptr && system->IsBrushSizeShow()) || sizing)) return;
  CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  const bool sourceMark = tool.IsStampTool() && !ev.GetStamp().IsOffsetPending() &&
                          ev.GetControl()->GetOptions().stampMode != 1;
  const bool down = ev.IsMouseDown();
  // The brush and selection pens lose their outline while the button is down, but the size drag
  // and the stamp's source mark keep it.
  bool shown = (tool.kind == TToolState::kBrushKind && tool.brushTool != 1 && !down) ||
               ((tool.IsSelectPen() || tool.IsSelectErase()) && !down) || sizing || sourceMark;
  const CMangaKeyState& keys = *ev.GetKeyState();
  // Overrides all the reasons above: without a brush there is no width to read below, and space or
  // the hand and rotate keys hide the outline.
  if (brush == nullptr || keys.OnlySpace() || keys.HandRotateKeys()) shown = false;
  if (!shown) {
    view.SetBrushCursorSize(0);
  } else {
    // The width at full pressure in view pixels, cut to a whole number: a width of 15 at zoom 0.5
    // gives 7.
    view.SetBrushCursorSize(int32_t(brush->WidthAtPressure(1.0) * ev.Zoom()));
    view.DrawBrushCursor(e.wnd, ev.NoKeyHeld(), sourceMark, brush->copyOffsetX, brush->copyOffsetY);
  }
}

// The base point concerns only a program brush that asks for it. A missing control or brush counts
// as no.
bool CScriptBaseState::Applies(const CMangaEvent& ev) {
  const CBrushInfo* brush = ev.GetControl() ? ev.GetControl()->GetCurrentBrush() : nullptr;
  return brush != nullptr && brush->kind == kBrushProgram && brush->useBase != 0;
}

void CScriptBaseState::Press(CMangaEvent& ev, CWindowSurface* wnd) {
  const bool basePoint = Applies(ev);
  // Set on every press, also to false, so the base point cursor goes away once another brush is
  // chosen.
  ev.GetView()->SetBasePointCursor(basePoint);
  CMangaAlign* align = ev.Align();
  // Only Ctrl held alone moves the base point; a press with other keys leaves it where it was.
  if (basePoint && align != nullptr && ev.GetKeys().OnlyKeyHeld(VK_CONTROL)) {
    align->basePoint = CVector2<double>(ev.GetCanvasX(), ev.GetCanvasY());
    ev.RepaintView(wnd);
  }
}

// Returns true only when the crosshair was drawn. The script's pointer position is kept up to date
// even while the crosshair is hidden.
bool CScriptBaseState::TakesMove(CMangaEvent& ev, CWindowSurface* wnd) {
  const bool basePoint = Applies(ev);
  ev.GetView()->SetBasePointCursor(basePoint);
  CMangaAlign* align = ev.Align();
  if (!basePoint || align == nullptr) return false;
  align->scriptPointer = CVector2<double>(ev.GetCanvasX(), ev.GetCanvasY());
  if (!shown_) return false;
  DrawCrosshair(ev, wnd);
  return true;
}

// Ctrl alone brings up the crosshair. Adding another key to it repaints the view to remove the
// drawing, and clears shown_ so that moves stop drawing it.
void CScriptBaseState::KeyDown(CMangaEvent& ev, CWindowSurface* wnd) {
  CMangaView* view = ev.GetView();
  if (view == nullptr || !Applies(ev)) return;
  if (ev.GetKeyState()->OnlyCtrl()) {
    view->SetBasePointCursor(true);
    DrawCrosshair(ev, wnd);
    shown_ = true;
  } else if (shown_) {
    view->SetBasePointCursor(true);
    ev.RepaintView(wnd);
    shown_ = false;
  }
}

void CScriptBaseState::KeyUp(CMangaEvent& ev, CWindowSurface* wnd) {
  const bool basePoint = Applies(ev);
  if (CMangaView* view = ev.GetView()) {
    view->SetBasePointCursor(basePoint);
    if (basePoint && shown_) ev.RepaintView(wnd);
  }
  shown_ = false;
}

// Works in two presses: one with the source key records where to copy from, and the next with no
// key held fixes the distance to the place painted.
void CStampSourceState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (!e.gates.edit || !ev.GetToolState()->IsStampTool()) return;
  CBrushInfo* stamp = ev.GetControl()->GetStroke().GetBrush();
  const int32_t x = int32_t(ev.PressPos().canvasX), y = int32_t(ev.PressPos().canvasY);
  if (ev.GetTempTool() == kTempStampSource) {
    sourceX_ = x;
    sourceY_ = y;
    set_ = true;
    offsetPending_ = true;
    e.flags |= RF_TOOL;
  } else if (ev.NoKeyHeld() && offsetPending_) {
    startX_ = x;
    startY_ = y;
    // Later strokes skip this branch and so keep the same offset until a new source is chosen.
    offsetPending_ = false;
    if (stamp != nullptr) {
      // The offset leads from the painted place to the source: source (100, 50) and start (130,
      // 90) give (-30, -40).
      stamp->copyOffsetX = sourceX_ - startX_;
      stamp->copyOffsetY = sourceY_ - startY_;
    }
  }
}

void CStampSourceState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  if (ev.GetToolState()->IsStampTool()) e.flags |= RF_TOOL;
}

void CLayerPickState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (ev.GetTempTool() != kTempLayerPick) return;
  CMangaEngine& engine = *ev.GetView()->GetEngine();
  std::vector<int32_t> found;
  // The list is tested as well as the result, because front() must not be called on an empty
  // vector.
  if (engine.GetLayersAt(int32_t(ev.PressPos().canvasX), int32_t(ev.PressPos().canvasY), found) &&
      !found.empty()) {
    CWaitCursorScope wait;
    engine.SetCurrentLayer(found.front());
    e.flags |= RF_LAYER_SCROLL | RF_OBJECT_LIST;
  }
}

// Joins the end of the last stroke to the press. Nothing is drawn while a guide is being edited,
// or when the edit gate is closed.
void CStraightLineState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  const CMangaAlign* align = ev.Align();
  if (!e.gates.edit || !ev.GetToolState()->IsDrawTool() || ev.GetTempTool() != kTempStraightLine ||
      (align != nullptr && align->editing != 0))
    return;
  CWaitCursorScope wait;
  const CStrokeDrag& stroke = ev.GetStrokeDrag();
  DrawStraightBrush(&ev, nullptr, stroke.EndX(), stroke.EndY(), ev.PressPos().canvasX,
                    ev.PressPos().canvasY);
  ev.RepaintView(e.wnd);
  // The press becomes the new end, so repeated presses make a chain: from (10, 10), presses at
  // (50, 10) and (50, 40) draw two joined lines.
  ev.GetStrokeDrag().SetEnd(ev.PressPos().canvasX, ev.PressPos().canvasY);
}

void CStraightLineState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  const CMangaLayer* layer = ev.GetView()->GetEngine()->GetCurrentLayer();
  if (e.gates.select && ev.GetToolState()->IsDrawTool() && ev.GetTempTool() == kTempStraightLine &&
      layer != nullptr && layer->GetType() != kLayerVector)
    Preview(ev, e.wnd);
}

namespace {

bool IsLineTool(const TToolState& tool) { return tool.kind == 10 && tool.reserved == 0; }

// The press began with the current tool. A tool that a shortcut chose
// during another tool's drag neither draws its rubber band nor acts at the
// release of that drag.
bool PressedWithTool(const CMangaEvent& ev) {
  // The sub tool is compared too, so a change between two tools of the same kind also counts as a
  // change.
  const TToolState& now = *ev.GetToolState();
  const TToolState& press = ev.GetPressTool();
  return now.kind == press.kind && now.GetSubTool() == press.GetSubTool();
}

}  // namespace

void CLineToolState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  if (IsLineTool(*ev.GetToolState()) && e.gates.edit && ev.IsMouseDown() && PressedWithTool(ev))
    Preview(ev, e.wnd);
}

// The line runs between the plain canvas positions of press and pointer, not the snapped ones. The
// release needs the raw gate in addition to what the preview in OnMove asks for.
void CLineToolState::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  if (!IsLineTool(*ev.GetToolState()) || !e.gates.edit || !e.gates.raw || !PressedWithTool(ev))
    return;
  DrawStraightBrush(&ev, nullptr, ev.PressPos().canvasX, ev.PressPos().canvasY, ev.GetCanvasX(),
                    ev.GetCanvasY());
  ev.RepaintView(e.wnd);
}

namespace {

// The eyedropper tool with no key held, or the eyedropper key with another
// tool than the stamp.
bool PicksColour(const CMangaEvent& ev, bool onlyTool) {
  // The press passes onlyTool as true, so a held key stops the eyedropper tool from picking. The
  // move passes false and keeps the colour status going with keys held.
  const TToolState& tool = *ev.GetToolState();
  return (tool.IsSpoit() && (!onlyTool || ev.NoKeyHeld())) ||
         (!tool.IsStampTool() && ev.GetTempTool() == kTempEyedropper);
}

}  // namespace

// Takes the foreground colour from the merged picture, not from the current layer alone. Only the
// left button picks, and not while the view is transforming something.
void CEyedropperState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  CMangaView& view = *ev.GetView();
  if (!ev.IsPointerInCanvas() || e.button != 0 || view.IsTransforming() || !PicksColour(ev, true))
    return;
  CMangaControl& control = *ev.GetControl();
  const TToolOptions& options = control.GetOptions();
  control.SetForeColor(view.GetEngine()->GetMergedPixelEx(
      int32_t(ev.PressPos().canvasX), int32_t(ev.PressPos().canvasY), options.spoitIgnore != 0,
      options.spoitDraft != 0));
  e.flags |= RF_COLOR_FROM_TOOL;
}

void CEyedropperState::OnMove(CMangaEvent& ev, TInputEvent& /*e*/) {
  if (PicksColour(ev, false)) ev.UpdateColorStatus();
}

// The left button adds a corner and the right button takes back the last one. A polygon fill needs
// the edit gate, a polygon selection only the select gate.
void CPolylineState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  if (!tool.IsPolylineTool() || (tool.IsFillTool() && !e.gates.edit) ||
      (tool.IsSelectTool() && !e.gates.select) || !ev.IsPlainKeyState())
    return;
  if (e.button == 0) {
    const CMangaLayer* layer = ev.GetView()->GetEngine()->GetCurrentLayer();
    const bool unlocked = layer != nullptr && !layer->IsLocked();
    // The nearest whole pixel, also left of and above the page (where
    // truncating would move the point by one and defeat the repeat test).
    const CVector2<double> point(std::floor(ev.PressPos().snapX + 0.5),
                                 std::floor(ev.PressPos().snapY + 0.5));
    // The coordinates are whole numbers by now, so an exact comparison works: presses at 10.2 and
    // 9.8 both give 10. The second press of a double click in place thus adds no extra corner.
    const bool samePoint =
        !points_.empty() && points_.back().x == point.x && points_.back().y == point.y;
    // While something is being dragged, a polygon can be continued but not begun. A fill needs an
    // unlocked layer and no key held; a selection may be drawn over a locked layer.
    if (!samePoint && (!ev.IsDragging() || !points_.empty()) &&
        (!tool.IsFillTool() || ev.NoKeyHeld()) && (unlocked || tool.IsSelectTool()))
      points_.push_back(point);
  } else if (e.button == 1 && !points_.empty()) {
    points_.pop_back();
    // With no points left OnMove draws no preview, so the old one has to be wiped here.
    if (points_.empty()) ev.RepaintView(e.wnd);
  }
  // Runs the press through the move handling, so the preview shows the changed corners without
  // waiting for the pointer to move.
  ev.MouseMove(e.wnd, e.button, e.x, e.y);
}

void CPolylineState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  if (!e.gates.select) return;
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsPolylineTool() && !points_.empty()) {
    Preview(ev, e.wnd);
    if (ev.IsDragging()) ev.UpdateMoveStatus();
  }
  // The selection's move, which comes next, shows nothing for the lasso.
  if (ev.IsMouseDown() && tool.IsSelectRope() && ev.IsPlainKeyState() && PressedWithTool(ev)) {
    // The lasso gathers a point at every move with the left button, unrounded, whereas the
    // polyline tool gets its corners from presses.
    if (ev.GetButton() == 0) points_.emplace_back(ev.Pointer().snapX, ev.Pointer().snapY);
    Preview(ev, e.wnd);
    if (ev.IsDragging()) ev.UpdateMoveStatus();
  }
}

// The lasso is finished by letting go of the button; the polyline tool waits for a double click.
void CPolylineState::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  if (e.gates.select && ev.GetToolState()->IsSelectRope() && PressedWithTool(ev))
    e.flags |= ev.FinishPolygon(e.wnd);
}

void CPolylineState::OnDoubleClick(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  if (!ev.IsPlainKeyState()) return;
  if (tool.IsPolylineTool()) e.flags = ev.FinishPolygon(e.wnd);
  if (tool.IsSelectRope()) {
    // The lasso's outline already ended at the release, so its double click instead drops the
    // points and clears the selection.
    points_.clear();
    SelectClear(&ev, nullptr);
    ev.RepaintView(e.wnd);
  }
}

// These tools do their whole work at the press, so they have no preview and nothing to finish at
// the release.
void CClickToolState::OnPress(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  if (!ev.IsPlainKeyState() || e.button != 0) return;
  CMangaView& view = *ev.GetView();
  CMangaControl& control = *ev.GetControl();
  const TToolOptions& options = control.GetOptions();
  const int32_t x = int32_t(ev.PressPos().canvasX), y = int32_t(ev.PressPos().canvasY);
  if (e.gates.edit && tool.IsBucket()) {
    FillBucket(&ev, nullptr, x, y, control.GetForeColor(), 255, options.bucketExtend,
               GetInputProgressCallback());
    // The vector layers are updated before the repaint, so that the view shows them in their new
    // state.
    view.UpdateVectorLayers(true, false, -1);
    ev.RepaintView(e.wnd);
    e.flags |= RF_LAYER_LIST | RF_OBJECT_LIST | RF_NAVI_LAYOUT;
  }
  // The wand and the colour range leave a running drag alone; the bucket above does not ask about
  // it.
  if (!e.gates.select || ev.IsDragging()) return;
  if (tool.IsSelectWand()) {
    SelectAuto(&ev, nullptr, x, y, ev.GetSelectionCombineMode(), options.wandExtend,
               GetInputProgressCallback());
    e.flags |= RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT;
  }
  if (tool.IsSelectRange() && ev.IsPointerInCanvas()) {
    CWaitCursorScope wait;
    // The begin and end calls frame the pick, so no return may be put between them.
    BeginInputProgress(true);
    PickColorRange(&ev, nullptr, x, y, GetInputProgressCallback());
    EndInputProgress();
    e.flags |= RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT | RF_SELECT_RANGE;
  }
}

namespace {

bool IsBoxTool(const TToolState& tool) {
  return tool.IsFillRect() || tool.IsFillRectFrame() || tool.IsSelectRect();
}

// The press and release in the same view pixel.
bool IsClick(const CMangaEvent& ev, const TInputEvent& e) {
  // The casts cut toward zero, so a difference of less than one pixel in either direction still
  // counts as a click.
  return int32_t(e.x - ev.PressPos().viewX) == 0 && int32_t(e.y - ev.PressPos().viewY) == 0;
}

}  // namespace

// Gives the shape twice: x0, y0, w and h in canvas coordinates, where w and h are negative for a
// drag to the left or up, and sw and sh as the positive size seen on the screen. A drag of 100 by
// 40 view pixels at zoom 2 gives sw 50 and sh 20. The three adjustments build on each other in
// this order.
void CShapeToolState::Geometry(const CMangaEvent& ev, bool selection, double& x0, double& y0,
                               double& w, double& h, double& sw, double& sh) {
  const TPointerPos& press = ev.PressPos();
  const TPointerPos& pointer = ev.Pointer();
  const TToolOptions& options = ev.GetControl()->GetOptions();
  const double zoom = ev.Zoom();
  x0 = press.snapX;
  y0 = press.snapY;
  w = pointer.snapX - x0;
  h = pointer.snapY - y0;
  sw = std::fabs(press.snapViewX - pointer.snapViewX) / zoom;
  sh = std::fabs(press.snapViewY - pointer.snapViewY) / zoom;
  double vx = pointer.snapViewX - press.snapViewX, vy = pointer.snapViewY - press.snapViewY;
  if (selection ? options.selectAspect : options.fillAspect) {
    // The canvas size and the view size are adjusted separately, and sw and sh are then taken
    // again from the view size so that both descriptions agree.
    EqualiseMagnitudes(w, h);
    EqualiseMagnitudes(vx, vy);
    sw = std::fabs(vx) / zoom;
    sh = std::fabs(vy) / zoom;
  }
  // In a turned view the canvas differences do not match the box seen on the screen. The middle of
  // the drag is mapped to the canvas and the box laid around it: centre (200, 100) with 50 by 20
  // starts at (175, 90).
  if (ev.GetView()->GetViewInfo().GetAngle() != 0) {
    double cx = 0, cy = 0;
    ev.GetView()->ScreenToCanvas(press.snapViewX + vx / 2, press.snapViewY + vy / 2, cx, cy);
    x0 = cx - sw / 2;
    y0 = cy - sh / 2;
    w = sw;
    h = sh;
  }
  // The press becomes the centre and the drag half the size, replacing any corner found before: a
  // press at (100, 100) with 30 by 20 gives 60 by 40 from (70, 80).
  if (selection ? options.selectCenter : options.fillCenter) {
    sw *= 2;
    sh *= 2;
    x0 = press.snapX - sw / 2;
    y0 = press.snapY - sh / 2;
    w = sw;
    h = sh;
  }
}

void CShapeToolState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  const bool plain = ev.IsPlainKeyState();
  const bool rotated = ev.GetView()->GetViewInfo().IsRotatedOrMirrored();
  // The right button draws a preview only for fills, where it stands for the background colour.
  const bool live = ev.IsMouseDown() && (ev.GetButton() == 0 || tool.IsFillTool());
  if (!e.gates.select || !live || !plain || !PressedWithTool(ev)) return;
  // The path tool's selection box is shown under the same view condition that OnRelease sets for
  // using it: neither rotated nor mirrored. It also gives way to an object being dragged.
  const bool rectLike =
      IsBoxTool(tool) || (tool.IsPathTool() && !ev.GetObjectDrag().IsActive() && !rotated);
  if (rectLike) {
    if (!tool.IsPathDivide()) PreviewRect(ev, e.wnd);
    if (ev.IsDragging())
      ev.UpdateMoveStatus();
    else
      ev.UpdateShapeSizeStatus();
  }
  if (tool.IsPathDivide()) ev.PreviewDragLine(e.wnd);
  if (tool.IsFillEllipse() || tool.IsSelectEllipse()) {
    PreviewEllipse(ev, e.wnd);
    if (ev.IsDragging())
      ev.UpdateMoveStatus();
    else
      ev.UpdateShapeSizeStatus();
  }
}

namespace {

// The release finishes a shape with the keys up and where the shape is
// allowed.
bool FinishesShape(const CMangaEvent& ev) { return ev.IsPlainKeyState() && ev.IsShapeAllowed(); }

// A fill's colour: the background colour with the right button.
uint32_t FillColour(const CMangaEvent& ev, const TInputEvent& e) {
  return e.button == 1 ? ev.GetControl()->GetBackColor() : ev.GetControl()->GetForeColor();
}

// The cast keeps only the low eight bits, so the option has to stay within 0 to 255.
uint8_t FillAlpha(const CMangaEvent& ev) {
  return uint8_t(ev.GetControl()->GetOptions().fillAlpha);
}

}  // namespace

void CShapeToolState::FinishBox(CMangaEvent& ev, TInputEvent& e) const {
  CWaitCursorScope wait;
  if (!FinishesShape(ev)) return;
  const TToolState& tool = *ev.GetToolState();
  double x0, y0, w, h, sw, sh;
  // The tool decides whether the selection's or the fill's aspect and centre options apply.
  Geometry(ev, tool.IsSelectRect(), x0, y0, w, h, sw, sh);
  // A fill without area is dropped: a level drag of 30 by 0 has a product of 0 in both sizes. The
  // selection below has no such test, so SelectRect can receive an empty box.
  if (e.gates.edit && e.gates.raw && (tool.IsFillRect() || tool.IsFillRectFrame()) &&
      (w * h != 0 || sw * sh != 0)) {
    if (tool.IsFillRect())
      FillOrAddRect(&ev, nullptr, x0, y0, w, h, sw, sh, FillColour(ev, e), FillAlpha(ev));
    else
      FillOrAddRectFrame(&ev, nullptr, x0, y0, w, h, sw, sh, FillColour(ev, e), FillAlpha(ev));
    ev.RepaintView(e.wnd);
    e.flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_LAYER_LIST;
  }
  if (e.gates.select && tool.IsSelectRect()) {
    // During a drag only a release in the pixel of the press still selects; otherwise the view is
    // just presented again.
    if (!ev.IsDragging() || IsClick(ev, e)) {
      SelectRect(&ev, nullptr, x0, y0, w, h, sw, sh, ev.GetSelectionCombineMode());
      ev.RepaintView(e.wnd);
    } else {
      ev.GetView()->Present(e.wnd);
    }
  }
}

void CShapeToolState::SelectObjectsInBox(CMangaEvent& ev, TInputEvent& e) const {
  CWaitCursorScope wait;
  // A release that ends the dragging or editing of an object must not also change which objects
  // are selected.
  if (!FinishesShape(ev) || !e.gates.select || ev.GetObjectDrag().IsActive() ||
      ev.GetObjectDrag().IsEdited())
    return;
  double ox = 0, oy = 0;
  ev.GetView()->CanvasToScreen(int32_t(ev.PressPos().canvasX), int32_t(ev.PressPos().canvasY), ox,
                               oy);
  const double zoom = ev.Zoom();
  const CMangaKeyState& keys = *ev.GetKeyState();
  const int32_t mode = keys.OnlyShift() ? 1 : keys.OnlyCtrl() ? 2 : 0;
  // The origin is in view pixels and the size is the canvas distance times the zoom, cut to whole
  // pixels first: 10.7 at zoom 1.5 gives 15. The size keeps its sign, so a drag to the left or up
  // passes negative values.
  SelectObjectsInRect(&ev, nullptr, int32_t(ox), int32_t(oy),
                      int32_t(int32_t(ev.GetCanvasX() - ev.PressPos().canvasX) * zoom),
                      int32_t(int32_t(ev.GetCanvasY() - ev.PressPos().canvasY) * zoom), mode);
  ev.RepaintView(e.wnd);
  e.flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT;
}

void CShapeToolState::DivideFrame(CMangaEvent& ev, TInputEvent& e) const {
  CWaitCursorScope wait;
  double x0 = int32_t(ev.PressPos().canvasX), y0 = int32_t(ev.PressPos().canvasY);
  double x1 = int32_t(ev.GetCanvasX()), y1 = int32_t(ev.GetCanvasY());
  // Both ends are whole pixels already, and the constraint must come before the call so that the
  // frame is cut along the adjusted line.
  ConstrainToAxis(x0, y0, x1, y1);
  DivideFrameByDrag(&ev, nullptr, int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1),
                    IsKeyDown(VK_CONTROL) ? 1 : 0);
  ev.GetView()->UpdateVectorLayers(true, false, -1);
  ev.RepaintView(e.wnd);
  e.flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT | RF_LAYER_LIST;
}

// Follows FinishBox step for step, with the same area test and the same click rule, so a change to
// one usually belongs in the other.
void CShapeToolState::FinishEllipse(CMangaEvent& ev, TInputEvent& e) const {
  CWaitCursorScope wait;
  if (!FinishesShape(ev)) return;
  const TToolState& tool = *ev.GetToolState();
  double x0, y0, w, h, sw, sh;
  Geometry(ev, tool.IsSelectEllipse(), x0, y0, w, h, sw, sh);
  if (e.gates.raw && e.gates.edit && tool.IsFillEllipse() && (w * h != 0 || sw * sh != 0)) {
    FillOrAddEllipse(&ev, nullptr, x0, y0, w, h, sw, sh, FillColour(ev, e), FillAlpha(ev));
    ev.RepaintView(e.wnd);
    e.flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_LAYER_LIST;
  }
  if (e.gates.select && tool.IsSelectEllipse()) {
    if (!ev.IsDragging() || IsClick(ev, e)) {
      SelectEllipse(&ev, nullptr, x0, y0, w, h, sw, sh, ev.GetSelectionCombineMode());
      ev.RepaintView(e.wnd);
    } else {
      ev.GetView()->Present(e.wnd);
    }
  }
}

void CShapeToolState::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  // A selection tool takes only the left button, and the release that ends
  // a guide vertex's drag or comes after a tool change finishes nothing.
  const TToolState& tool = *ev.GetToolState();
  if ((tool.IsSelectTool() && e.button != 0) || ev.GetGuideDrag().VertexDragEnded() ||
      !PressedWithTool(ev))
    return;
  // SelectObjectsInBox only scales by the zoom, which fits the screen only when the view is
  // neither rotated nor mirrored.
  const bool rotated = ev.GetView()->GetViewInfo().IsRotatedOrMirrored();
  if (IsBoxTool(tool))
    FinishBox(ev, e);
  else if (tool.IsPathTool() && !tool.IsPathDivide() && !rotated)
    SelectObjectsInBox(ev, e);
  if (tool.IsPathDivide()) DivideFrame(ev, e);
  if (tool.IsFillEllipse() || tool.IsSelectEllipse()) FinishEllipse(ev, e);
}

void CMeasureToolState::OnMove(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  if (e.gates.select && ev.IsMouseDown() && ev.IsPlainKeyState() &&
      (tool.IsGradation() || tool.IsRuler()) && PressedWithTool(ev)) {
    ev.PreviewDragLine(e.wnd);
    ev.UpdateMeasureStatus();
  }
}

void CMeasureToolState::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  const TToolState& tool = *ev.GetToolState();
  // Comes before the gates, so the ruler's line is wiped even where editing is not possible.
  if (tool.IsRuler()) ev.RepaintView(e.wnd);
  if (!e.gates.raw || !e.gates.edit || !tool.IsGradation() || !ev.IsPlainKeyState() ||
      !PressedWithTool(ev))
    return;
  // The gradation uses the snapped positions cut to whole pixels, then constrained as in
  // DivideFrame.
  double x0 = int32_t(ev.PressPos().snapX), y0 = int32_t(ev.PressPos().snapY);
  double x1 = int32_t(ev.Pointer().snapX), y1 = int32_t(ev.Pointer().snapY);
  ConstrainToAxis(x0, y0, x1, y1);
  // The gradation runs with the button already up.
  ev.LiftButton();
  DrawGradation(&ev, nullptr, int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1),
                GetInputProgressCallback());
  e.flags |= RF_DOCUMENT_CHANGED | RF_CANVAS_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI | RF_LAYER_LIST;
}

int32_t CEyedropperState::Cursor(const CMangaEvent& ev) const {
  if (!ev.GetToolState()->IsSpoit()) return -1;
  return ev.IsPointerInCanvas() ? kCursorEyedropper : kCursorRefused;
}

int32_t CLayerPickState::Cursor(const CMangaEvent& ev) const {
  const CMangaKeyState& keys = *ev.GetKeyState();
  if (keys.OnlyA()) return kCursorLayerPick;
  // Alt is left out for the stamp tool, where it chooses the copy source and CStrokeDrag shows its
  // own cursor.
  if (!ev.GetToolState()->IsStampTool() && keys.OnlyAlt()) return kCursorEyedropper;
  return -1;
}

int32_t CShapeToolState::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  if (!tool.IsFillTool()) return -1;
  int32_t kind = kCursorFill;
  if (tool.IsBucket()) {
    kind = kCursorBucket;
    // With the protect option the bucket refuses a black pixel under the pointer, unless Ctrl is
    // held.
    const CMangaControl* control = ev.GetControl();
    if (control && control->GetOptions().bucketProtect && !IsKeyDown(VK_CONTROL) &&
        IsColorBlack(ev.ReadMergedUnderPointer()))
      kind = kCursorRefused;
  }
  // Tested last, so a forbidden place overrides the bucket and fill cursors alike.
  if (!ev.IsShapeAllowed()) kind = kCursorRefused;
  return kind;
}

int32_t CMeasureToolState::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsRuler()) return kCursorRuler;
  if (!tool.IsGradation()) return -1;
  // On a vector layer only lines, shapes and strokes take a gradation.
  const CMangaLayer& layer = *ev.GetView()->GetEngine()->GetCurrentLayer();
  if (layer.GetType() == kLayerVector) {
    const CMangaVector* object = layer.GetVectorList().GetCurrent();
    // With no current object the type counts as 0, which is in none of the accepted ranges, so the
    // cursor is refused.
    const int32_t k = object ? object->GetType() : 0;
    if (!((k >= 1 && k <= 5) || k == 20 || k == 21)) return kCursorRefused;
  }
  return kCursorGradation;
}

int32_t CLayerToolState::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaLayer& layer = *ev.GetView()->GetEngine()->GetCurrentLayer();
  int32_t kind = -1;
  if (tool.IsLayerTool() && (!layer.IsVisible() || layer.IsLocked())) kind = kCursorRefused;
  // The material tool is usable only while the view is transforming, so otherwise it is refused
  // whatever the layer's state.
  if (!ev.GetView()->IsTransforming() && tool.IsMaterial1()) kind = kCursorRefused;
  return kind;
}

// ---- Keys -------------------------------------------------------------------

void CStraightLineState::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  // The view, engine, layer and tool are each tested, since a key may arrive when one of them is
  // absent.
  const TToolState* tool = ev.GetToolState();
  const CMangaEngine* engine = ev.GetView() ? ev.GetView()->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (tool != nullptr && tool->IsDrawTool() && ev.GetTempTool() == kTempStraightLine &&
      layer != nullptr && layer->IsRaster())
    ev.PreviewStraightLine(e.wnd);
}

void CShapeToolState::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  const TToolState* tool = ev.GetToolState();
  // Draws the line again at a key press while the button is down, since no move event does so
  // while the pointer rests.
  if (tool != nullptr && tool->IsPathDivide() && ev.IsMouseDown()) ev.PreviewDragLine(e.wnd);
}

void CMeasureToolState::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  const TToolState* tool = ev.GetToolState();
  if (tool != nullptr && (tool->IsGradation() || tool->IsRuler()) && ev.IsMouseDown())
    ev.PreviewDragLine(e.wnd);
}

}  // namespace gesk
