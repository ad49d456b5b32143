// The mouse press on the canvas: where it happened, then a fixed chain of
// tests over the tool, the keys held, the snap guides and the current layer,
// each of which may start its tool's action.

#include <cmath>

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "input/InputProgress.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

CMangaAlign* CMangaEvent::Align() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  return engine ? engine->GetAlign() : nullptr;
}

CMangaEvent::TGates CMangaEvent::ComputeGates() const {
  TGates gates;
  const CMangaEngine* engine = view_->GetEngine();
  const CMangaLayer* layer = engine->GetCurrentLayer();
  gates.raw = IsQuickMask() || (layer != nullptr && layer->IsVisible() && !layer->IsLocked());
  const bool blocked = view_->IsTransforming() || button_ == 2;
  gates.edit = gates.raw && !blocked;
  gates.select = !blocked;
  return gates;
}

void CMangaEvent::SnapPoint(double x, double y, double& sx, double& sy) const {
  sx = x;
  sy = y;
  const CMangaEngine* engine = view_->GetEngine();
  CMangaSystem* system = engine->GetSystem();
  CMangaAlign::SnapToGrid(engine->GetAlign(), system ? &system->GetGridSettings() : nullptr,
                          engine->GetDpi(), x, y, sx, sy);
}

void CMangaEvent::PointerPositions(int32_t x, int32_t y, double& cx, double& cy, double& sx,
                                   double& sy, double& smx, double& smy) const {
  view_->ScreenToCanvas(x, y, cx, cy);
  SnapPoint(cx, cy, sx, sy);
  view_->CanvasToScreen(sx, sy, smx, smy);
}

void CMangaEvent::AfterZoomStep() {
  view_->ForgetScrollImage();
  fastViewShown_ = false;
}

CVector2<double> CMangaEvent::CanvasDelta(double dx, double dy) const {
  const CMangaViewInfo& info = view_->GetViewInfo();
  double mx = 1, my = 1;
  info.GetMirror(mx, my);
  CVector2<double> v(dx / info.GetScale() * mx, dy / info.GetScale() * my);
  v.Rotate(info.GetAngle());
  return v;
}

CMangaVector* CMangaEvent::ActiveObject(CMangaLayer** outLayer) const {
  CMangaLayer* layer = view_->GetEngine()->GetCurrentLayer();
  if (outLayer) *outLayer = layer;
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetCurrent();
}

TRefreshFlags CMangaEvent::MouseDown(CWindowSurface* wnd, int button, int32_t x, int32_t y) {
  inMouseDown_ = true;
  if (view_ == nullptr || view_->GetEngine() == nullptr || toolState_ == nullptr ||
      control_ == nullptr)
    return 0;
  if (x < 0 || x >= view_->GetViewWidth() || y < 0 || y >= view_->GetViewHeight()) return 0;
  CMangaEngine* engine = view_->GetEngine();
  CMangaAlign* align = engine->GetAlign();
  const TToolState& tool = *toolState_;
  TToolOptions& options = control_->GetOptions();

  PointerPositions(x, y, downCanvasX_, downCanvasY_, downSnapX_, downSnapY_, downSnapMouseX_,
                   downSnapMouseY_);
  downMouseX_ = x;
  downMouseY_ = y;

  // A script brush's base point: Ctrl+press puts it under the pointer.
  const bool basePoint = IsBasePointScriptBrush();
  view_->SetBasePointCursor(basePoint);
  if (basePoint && align != nullptr && keys_.OnlyKeyHeld(VK_CONTROL)) {
    align->basePoint = CVector2<double>(canvasX_, canvasY_);
    RepaintView(wnd);
  }
  if (!view_->IsTransforming()) {
    UpdateStatusTexts();
    UpdateLayerPickStatus();
  }
  // The press Windows sends right after a double click that finished a
  // polygon adds no point.
  if (doubleClicked_) {
    doubleClicked_ = false;
    inMouseDown_ = false;
    mouseDown_ = false;
    if (tool.IsPolylineTool() && IsPlainKeyState()) return 0;
  }

  // Snap guides being placed take the press first.
  const bool snapKeys = NoKeyHeld() || IsOnlyCtrlHeld();
  if (align != nullptr && align->editing != 0 && snapKeys)
    return guideDrag_.Press(*this, wnd, button, x, y);
  TRefreshFlags flags = 0;
  if (align != nullptr && align->editing == 0 && align->GetSnapMode() == CMangaAlign::kSnapCurve &&
      !IsKeyDown(VK_SPACE) && guideDrag_.TakesPanelPress(*this, flags))
    return flags;

  // The gates see the button of an earlier press still held: a press while
  // the middle button is down neither edits nor selects.
  const TGates gates = ComputeGates();
  mouseDown_ = true;
  button_ = button;
  buttonDownTick_ = GetTickMs();
  view_->SetButtonDown(true);
  if (align != nullptr)
    align->radius =
        int32_t(std::hypot(align->centreX - downCanvasX_, align->centreY - downCanvasY_));

  // A hand drag starts with a quick render from the scroll cache.
  handDrag_.Press(*this, wnd, button, x, y);

  const bool drawLike = tool.IsDrawTool() || IsQuickMask();
  if (drawLike) strokeDrag_.Press(*this, wnd, button, x, y);
  if (tempTool_ == kTempBrushSize && drawLike && !IsDotTool()) {
    sizeDrag_.Press(*this, wnd, button, x, y);
    BeginDrag(sizeDrag_);
    UpdateStatusTexts();
  }
  if (tempTool_ == kTempLayerPick) {
    std::vector<int32_t> found;
    if (engine->GetLayersAt(int32_t(downCanvasX_), int32_t(downCanvasY_), found) &&
        !found.empty()) {
      CWaitCursorScope wait;
      engine->SetCurrentLayer(found.front());
      flags |= RF_LAYER_SCROLL | RF_OBJECT_LIST;
    }
  }
  if (gates.edit && tool.IsStampTool()) {
    CBrushInfo* stamp = control_->GetStroke().GetBrush();
    if (tempTool_ == kTempStampSource) {
      stampSourceX_ = int32_t(downCanvasX_);
      stampSourceY_ = int32_t(downCanvasY_);
      stampSourceSet_ = true;
      stampOffsetPending_ = true;
      flags |= RF_TOOL;
    } else if (NoKeyHeld() && stampOffsetPending_) {
      stampTargetX_ = int32_t(downCanvasX_);
      stampTargetY_ = int32_t(downCanvasY_);
      stampOffsetPending_ = false;
      if (stamp != nullptr) {
        stamp->copyOffsetX = stampSourceX_ - stampTargetX_;
        stamp->copyOffsetY = stampSourceY_ - stampTargetY_;
      }
    }
  }
  if (gates.edit && tool.IsDrawTool() && tempTool_ == kTempStraightLine &&
      !(align != nullptr && align->editing != 0)) {
    CWaitCursorScope wait;
    DrawStraightBrush(this, nullptr, strokeDrag_.EndX(), strokeDrag_.EndY(), downCanvasX_,
                      downCanvasY_);
    RepaintView(wnd);
    strokeDrag_.SetEnd(downCanvasX_, downCanvasY_);
  }

  if (objectDrag_.GetHover().textHit && !IsKeyDown(VK_SPACE)) objectDrag_.BeginObjectMove();
  if (gates.edit && tool.IsPathTool()) objectDrag_.Press(*this, wnd, button, x, y);
  if (view_->IsTransforming()) boxDrag_.Press(*this, wnd, button, x, y);
  int32_t textIndex = -1;
  if (gates.edit && FindTextObjectAtPointer(textIndex)) {
    engine->GetCurrentLayer()->GetVectorList().SetCurrent(textIndex);
    objectDrag_.BeginObjectMove();
    flags |= RF_OBJECT_LIST | RF_CANVAS;
  }

  zoomDrag_.Press(*this, wnd, button, x, y);
  const bool onCanvas = IsPointerInCanvas();
  if (onCanvas && button == 0 && !view_->IsTransforming() &&
      ((tool.IsSpoit() && NoKeyHeld()) || (!tool.IsStampTool() && tempTool_ == kTempEyedropper))) {
    control_->SetForeColor(engine->GetMergedPixelEx(int32_t(downCanvasX_), int32_t(downCanvasY_),
                                                    options.spoitIgnore != 0,
                                                    options.spoitDraft != 0));
    flags |= RF_COLOR_FROM_TOOL;
  }

  if (gates.edit && gates.raw && tool.IsTransformTool() && IsPlainKeyState())
    moveDrag_.Press(*this, wnd, button, x, y);
  if (gates.select && tool.IsSelectTool() && NoKeyHeld() && button == 0 && !IsQuickMask() &&
      IsSelectedUnderPointer() && points_.empty()) {
    selectionDrag_.Press(*this, wnd, button, x, y);
    BeginDrag(selectionDrag_);
  }

  if (tool.IsPolylineTool() && !(tool.IsFillTool() && !gates.edit) &&
      !(tool.IsSelectTool() && !gates.select) && IsPlainKeyState()) {
    if (button == 0) {
      const CMangaLayer* layer = engine->GetCurrentLayer();
      const bool unlocked = layer != nullptr && !layer->IsLocked();
      // The nearest whole pixel, also left of and above the page (where
      // truncating would move the point by one and defeat the repeat test).
      const CVector2<double> point(std::floor(downSnapX_ + 0.5), std::floor(downSnapY_ + 0.5));
      const bool samePoint =
          !points_.empty() && points_.back().x == point.x && points_.back().y == point.y;
      if (!samePoint && (!selectionDrag_.IsActive() || !points_.empty()) &&
          (!tool.IsFillTool() || NoKeyHeld()) && (unlocked || tool.IsSelectTool()))
        points_.push_back(point);
    } else if (button == 1 && !points_.empty()) {
      points_.pop_back();
      if (points_.empty()) RepaintView(wnd);
    }
    MouseMove(wnd, button, x, y);
  }

  if (gates.edit && tool.IsBucket() && IsPlainKeyState() && button == 0) {
    FillBucket(this, nullptr, int32_t(downCanvasX_), int32_t(downCanvasY_),
               control_->GetForeColor(), 255, options.bucketExtend, GetInputProgressCallback());
    view_->UpdateVectorLayers(true, false, -1);
    RepaintView(wnd);
    flags |= RF_LAYER_LIST | RF_OBJECT_LIST | RF_NAVI_LAYOUT;
  }
  if (gates.select && tool.IsSelectWand() && IsPlainKeyState() && !selectionDrag_.IsActive() &&
      button == 0) {
    SelectAuto(this, nullptr, int32_t(downCanvasX_), int32_t(downCanvasY_),
               GetSelectionCombineMode(), options.wandExtend, GetInputProgressCallback());
    flags |= RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT;
  }
  if (gates.select && tool.IsSelectRange() && IsPlainKeyState() && !selectionDrag_.IsActive() &&
      button == 0 && onCanvas) {
    CWaitCursorScope wait;
    BeginInputProgress(true);
    PickColorRange(this, nullptr, int32_t(downCanvasX_), int32_t(downCanvasY_),
                   GetInputProgressCallback());
    EndInputProgress();
    flags |= RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT | RF_SELECT_RANGE;
  }
  return flags;
}

}  // namespace gesk
