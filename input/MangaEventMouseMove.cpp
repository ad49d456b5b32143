// The pointer move over the canvas: the pointer in every coordinate system,
// the freehand stroke, the drags the press armed, the hover tests and the
// rubber-band previews.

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
