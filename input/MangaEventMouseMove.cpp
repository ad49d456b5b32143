// The pointer move over the canvas: the pointer in every coordinate system,
// the freehand stroke, the drags the press armed, the hover tests and the
// rubber-band previews.
//
// Who gets an event. The press that starts the brush-size drag or the
// selection's move makes it the current drag (current_), which is handed
// the move and the release before the other drags; a drag started while
// another is current runs beside it. The move tool's drag and the box's
// keep their places below: the hand must still see them running at the
// release, and the box moves along a view the hand may just have turned.
// Several drags act in one event, and in this order:
// - every press inside the view that neither a guide being placed nor the
//   curve guide's panel takes (nor the one that follows a double click
//   finishing a polygon) calls the hand's Press (a quick render while the
//   hand keys or tool drag the view) and the zoom drag's (its anchor),
//   whatever else the press starts;
// - with the brush-size keys the press gives the stroke its first sample
//   (refused, Alt being held), then starts the size drag; with the box up
//   the same press also starts the box's drag;
// - a press on what the object tool's hover last found to move whole
//   starts the object move (Space not held; whatever tool is current by
//   then), and the object tool's press the object drag; the text tool's,
//   on a text object, the object move;
// - a move goes to a guide being placed, then to a running stroke (the
//   move stops at either; a stroke begun inside a size drag takes its
//   moves); the brush outline is drawn before any drag moves; then come
//   the current drag, the hand, the object hover, the box, the object
//   drag, the move tool and the objects moved whole, the size drag, the
//   zoom drag and the selection's move;
// - a release goes to the guides, the stroke's commit, the tools' commits
//   and the selection's move (when not current), then to the current drag,
//   the hand, the full view after a key during a stroke, the size drag,
//   the move tool, the object drag, the box and the zoom drag; the zoom
//   click, the hand and the box act whatever the press started;
// - the cursor is a chain where the last rule that matches wins; the
//   hand's and the box's cursors sit at fixed points of it, and the
//   stroke's rules follow the button, not a drag.

#include <cmath>

#include "base/KeySequence.h"
#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

TRefreshFlags CMangaEvent::MouseMove(CWindowSurface* wnd, int button, int32_t x, int32_t y) {
  if (view_ == nullptr || view_->GetEngine() == nullptr || toolState_ == nullptr ||
      control_ == nullptr)
    return 0;
  CMangaEngine* engine = view_->GetEngine();
  CMangaAlign* align = engine->GetAlign();
  const TToolState& tool = *toolState_;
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
  const bool acting = gates.select;
  if (align != nullptr) {
    align->pointerX = canvasX_;
    align->pointerY = canvasY_;
  }
  if (guideDrag_.TakesMove(*this, wnd, dx, dy)) return 0;

  // The freehand stroke: short mouse moves at low zoom are averaged.
  if ((tool.IsDrawTool() || IsQuickMask()) && gates.edit &&
      strokeDrag_.TakesMove(*this, wnd, button, x, y))
    return 0;

  TRefreshFlags flags = 0;
  const CMangaSystem* system = engine->GetSystem();
  CBrushInfo* brush = control_->GetStroke().GetBrush();
  if ((system != nullptr && system->IsBrushSizeShow()) || sizeDrag_.IsActive()) {
    const bool sourceMark =
        tool.IsStampTool() && !stampOffsetPending_ && control_->GetOptions().stampMode != 1;
    bool shown = (tool.kind == TToolState::kBrushKind && tool.brushTool != 1 && !mouseDown_) ||
                 ((tool.IsSelectPen() || tool.IsSelectErase()) && !mouseDown_) ||
                 sizeDrag_.IsActive() || sourceMark;
    if (brush == nullptr || keyState_->OnlySpace() || keyState_->HandRotateKeys()) shown = false;
    if (!shown) {
      view_->SetBrushCursorSize(0);
    } else {
      view_->SetBrushCursorSize(int32_t(brush->WidthAtPressure(1.0) * Zoom()));
      view_->DrawBrushCursor(wnd, NoKeyHeld(), sourceMark, brush->copyOffsetX, brush->copyOffsetY);
    }
  }
  if (tool.IsStampTool()) flags |= RF_TOOL;

  if (current_ != nullptr) flags |= current_->Move(*this, wnd, x, y, dx, dy);
  handDrag_.Move(*this, wnd, x, y, dx, dy);
  handDrag_.Turn(*this, wnd, prevX, prevY, x, y);

  if (tool.IsPathTool() && !objectDrag_.IsActive()) objectDrag_.Hover(*this, x, y);
  if (view_->IsTransforming() && !IsKeyDown(VK_SPACE))
    boxDrag_.PointerMoved(*this, wnd, prevX, prevY, x, y, dx, dy);
  if (view_->IsTransforming()) UpdateMoveStatus();
  if (acting && !view_->GetViewInfo().IsRotatedOrMirrored())
    objectDrag_.Move(*this, wnd, x, y, dx, dy);
  if (tool.kind == 10 && tool.reserved == 0 && gates.edit && mouseDown_) PreviewDragLine(wnd);
  MoveToolMove(wnd, dx, dy);

  if (current_ != &sizeDrag_) flags |= sizeDrag_.Move(*this, wnd, x, y, dx, dy);
  flags |= zoomDrag_.Move(*this, wnd, x, y, dx, dy);

  // Rubber bands and guides of the shape, selection and measuring tools.
  const bool plain = IsPlainKeyState();
  const bool rotated = view_->GetViewInfo().IsRotatedOrMirrored();
  const bool live = mouseDown_ && (button_ == 0 || tool.IsFillTool());
  const bool rectLike = tool.IsFillRect() || tool.IsFillRectFrame() || tool.IsSelectRect() ||
                        (tool.IsPathTool() && !objectDrag_.IsActive() && !rotated);
  if (acting && live && rectLike && plain) {
    if (!tool.IsPathDivide()) PreviewRect(wnd);
    if (selectionDrag_.IsActive())
      UpdateMoveStatus();
    else
      UpdateShapeSizeStatus();
  }
  if (acting && live && plain && tool.IsPathDivide()) PreviewDragLine(wnd);
  if (acting && live && plain && (tool.IsFillEllipse() || tool.IsSelectEllipse())) {
    PreviewEllipse(wnd);
    if (selectionDrag_.IsActive())
      UpdateMoveStatus();
    else
      UpdateShapeSizeStatus();
  }
  const CMangaLayer* layer = engine->GetCurrentLayer();
  if (acting && tool.IsDrawTool() && tempTool_ == kTempStraightLine && layer != nullptr &&
      layer->GetType() != kLayerVector)
    PreviewStraightLine(wnd);
  if (acting && tool.IsPolylineTool() && !points_.empty()) {
    PreviewPolyline(wnd);
    if (selectionDrag_.IsActive()) UpdateMoveStatus();
  }
  if (current_ != &selectionDrag_) selectionDrag_.Move(*this, wnd, x, y, dx, dy);
  if (acting && mouseDown_ && tool.IsSelectRope() && plain) {
    if (button_ == 0) points_.emplace_back(snapX_, snapY_);
    PreviewPolyline(wnd);
    if (selectionDrag_.IsActive()) UpdateMoveStatus();
  }
  if (acting && mouseDown_ && plain && (tool.IsGradation() || tool.IsRuler())) {
    PreviewDragLine(wnd);
    UpdateMeasureStatus();
  }
  if (tool.IsSpoit() || (!tool.IsStampTool() && tempTool_ == kTempEyedropper)) UpdateColorStatus();
  if (!strokeDrag_.IsActive()) view_->PresentRulers(wnd);
  return flags;
}

}  // namespace gesk
