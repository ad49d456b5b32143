// The button release (which completes what the press and the moves began),
// the polygon finish and the double click.

#include <cmath>

#include "base/KeySequence.h"
#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "input/InputProgress.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

void CMangaEvent::RectGeometry(bool selection, double& x0, double& y0, double& w, double& h,
                               double& sw, double& sh) const {
  const TToolOptions& options = control_->GetOptions();
  const double zoom = Zoom();
  x0 = downSnapX_;
  y0 = downSnapY_;
  w = snapX_ - x0;
  h = snapY_ - y0;
  sw = std::fabs(downSnapMouseX_ - snapMouseX_) / zoom;
  sh = std::fabs(downSnapMouseY_ - snapMouseY_) / zoom;
  double vx = snapMouseX_ - downSnapMouseX_, vy = snapMouseY_ - downSnapMouseY_;
  if (selection ? options.selectAspect : options.fillAspect) {
    EqualiseMagnitudes(w, h);
    EqualiseMagnitudes(vx, vy);
    sw = std::fabs(vx) / zoom;
    sh = std::fabs(vy) / zoom;
  }
  if (view_->GetViewInfo().GetAngle() != 0) {
    double cx = 0, cy = 0;
    view_->ScreenToCanvas(downSnapMouseX_ + vx / 2, downSnapMouseY_ + vy / 2, cx, cy);
    x0 = cx - sw / 2;
    y0 = cy - sh / 2;
    w = sw;
    h = sh;
  }
  if (selection ? options.selectCenter : options.fillCenter) {
    sw *= 2;
    sh *= 2;
    x0 = downSnapX_ - sw / 2;
    y0 = downSnapY_ - sh / 2;
    w = sw;
    h = sh;
  }
}

bool CMangaEvent::FindTextObjectAtPointer(int32_t& index) const {
  index = -1;
  if (view_ == nullptr || toolState_ == nullptr || !toolState_->IsText()) return false;
  if (IsKeyDown(VK_SPACE) || IsKeyDown(VK_NONCONVERT)) return false;
  const CMangaEngine* engine = view_->GetEngine();
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || layer->IsLocked() || layer->GetType() != kLayerVector) return false;
  const CVectorList& list = layer->GetVectorList();
  const int32_t px = int32_t(canvasX_), py = int32_t(canvasY_);
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const CMangaVector* object = list.GetItem(i);
    if (object == nullptr || object->GetType() != 12 || !object->IsVisible()) continue;
    const NRECT& r = object->GetRect();
    if (px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height) {
      index = i;
      return true;
    }
  }
  return false;
}

TRefreshFlags CMangaEvent::MouseUp(CWindowSurface* wnd, int button, int32_t x, int32_t y) {
  inMouseDown_ = false;
  strokeDrag_.SetLargeArea(false);
  if (view_ == nullptr || view_->GetEngine() == nullptr || toolState_ == nullptr ||
      control_ == nullptr)
    return 0;
  const TToolState& tool = *toolState_;
  const TToolOptions& options = control_->GetOptions();
  TRefreshFlags flags = guideDrag_.Release(*this, wnd, button, x, y);
  const bool vertexDragEnded = guideDrag_.VertexDragEnded();
  if (!mouseDown_) {
    Reset(false);
    return flags;
  }
  const TGates gates = ComputeGates();
  const uint32_t colour = button == 1 ? control_->GetBackColor() : control_->GetForeColor();
  const uint8_t alpha = uint8_t(options.fillAlpha);
  const bool plain = IsPlainKeyState();

  if (gates.raw) flags |= strokeDrag_.Release(*this, wnd, button, x, y);

  const bool rotated = view_->GetViewInfo().IsRotatedOrMirrored();
  const bool buttonOk = (!tool.IsSelectTool() || button == 0) && !vertexDragEnded;
  const bool rectLike = tool.IsFillRect() || tool.IsFillRectFrame() || tool.IsSelectRect() ||
                        (tool.IsPathTool() && !rotated);
  if (rectLike && buttonOk) {
    CWaitCursorScope wait;
    if (plain && IsShapeAllowed()) {
      if (tool.IsFillRect() || tool.IsFillRectFrame() || tool.IsSelectRect()) {
        double x0, y0, w, h, sw, sh;
        RectGeometry(tool.IsSelectRect(), x0, y0, w, h, sw, sh);
        if (gates.edit && gates.raw && (tool.IsFillRect() || tool.IsFillRectFrame()) &&
            (w * h != 0 || sw * sh != 0)) {
          if (tool.IsFillRect())
            FillOrAddRect(this, nullptr, x0, y0, w, h, sw, sh, colour, alpha);
          else
            FillOrAddRectFrame(this, nullptr, x0, y0, w, h, sw, sh, colour, alpha);
          RepaintView(wnd);
          flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_LAYER_LIST;
        }
        if (gates.select && tool.IsSelectRect()) {
          if (!selectionDrag_.IsActive() ||
              (int32_t(x - downMouseX_) == 0 && int32_t(y - downMouseY_) == 0)) {
            SelectRect(this, nullptr, x0, y0, w, h, sw, sh, GetSelectionCombineMode());
            RepaintView(wnd);
          } else {
            view_->Present(wnd);
          }
        }
      } else if (tool.IsPathTool() && !tool.IsPathDivide() && gates.select &&
                 !objectDrag_.IsActive() && !objectDrag_.IsEdited()) {
        double ox = 0, oy = 0;
        view_->CanvasToScreen(int32_t(downCanvasX_), int32_t(downCanvasY_), ox, oy);
        const double zoom = Zoom();
        const int32_t mode = keyState_->OnlyShift() ? 1 : keyState_->OnlyCtrl() ? 2 : 0;
        SelectObjectsInRect(this, nullptr, int32_t(ox), int32_t(oy),
                            int32_t(int32_t(canvasX_ - downCanvasX_) * zoom),
                            int32_t(int32_t(canvasY_ - downCanvasY_) * zoom), mode);
        RepaintView(wnd);
        flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT;
      }
    }
  }
  if (buttonOk && tool.IsPathDivide()) {
    CWaitCursorScope wait;
    double x0 = int32_t(downCanvasX_), y0 = int32_t(downCanvasY_);
    double x1 = int32_t(canvasX_), y1 = int32_t(canvasY_);
    ConstrainToAxis(x0, y0, x1, y1);
    DivideFrameByDrag(this, nullptr, int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1),
                      IsKeyDown(VK_CONTROL) ? 1 : 0);
    view_->UpdateVectorLayers(true, false, -1);
    RepaintView(wnd);
    flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT | RF_LAYER_LIST;
  }
  if (buttonOk && (tool.IsFillEllipse() || tool.IsSelectEllipse())) {
    CWaitCursorScope wait;
    if (plain && IsShapeAllowed()) {
      double x0, y0, w, h, sw, sh;
      RectGeometry(tool.IsSelectEllipse(), x0, y0, w, h, sw, sh);
      if (gates.raw && gates.edit && tool.IsFillEllipse() && (w * h != 0 || sw * sh != 0)) {
        FillOrAddEllipse(this, nullptr, x0, y0, w, h, sw, sh, colour, alpha);
        RepaintView(wnd);
        flags |= RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_LAYER_LIST;
      }
      if (gates.select && tool.IsSelectEllipse()) {
        if (!selectionDrag_.IsActive() ||
            (int32_t(x - downMouseX_) == 0 && int32_t(y - downMouseY_) == 0)) {
          SelectEllipse(this, nullptr, x0, y0, w, h, sw, sh, GetSelectionCombineMode());
          RepaintView(wnd);
        } else {
          view_->Present(wnd);
        }
      }
    }
  }
  if (tool.kind == 10 && tool.reserved == 0 && gates.edit && gates.raw) {
    DrawStraightBrush(this, nullptr, downCanvasX_, downCanvasY_, canvasX_, canvasY_);
    RepaintView(wnd);
  }
  if (gates.select && tool.IsSelectRope()) flags |= FinishPolygon(wnd);
  if (current_ != &selectionDrag_) selectionDrag_.Release(*this, wnd, button, x, y);
  if (tool.IsRuler()) RepaintView(wnd);
  if (gates.raw && gates.edit && tool.IsGradation() && plain) {
    double x0 = int32_t(downSnapX_), y0 = int32_t(downSnapY_);
    double x1 = int32_t(snapX_), y1 = int32_t(snapY_);
    ConstrainToAxis(x0, y0, x1, y1);
    mouseDown_ = false;
    DrawGradation(this, nullptr, int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1),
                  GetInputProgressCallback());
    flags |= RF_DOCUMENT_CHANGED | RF_CANVAS_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI | RF_LAYER_LIST;
  }
  if (current_ != nullptr) flags |= current_->Release(*this, wnd, button, x, y);
  flags |= handDrag_.Release(*this, wnd, button, x, y);
  if (strokeDrag_.KeyDuringStroke()) DoRestoreFullView(wnd);
  if (current_ != &sizeDrag_) flags |= sizeDrag_.Release(*this, wnd, button, x, y);
  flags |= moveDrag_.Release(*this, wnd, button, x, y);

  flags |= objectDrag_.Release(*this, wnd, button, x, y);
  boxDrag_.Release(*this, wnd, button, x, y);

  flags |= zoomDrag_.Release(*this, wnd, button, x, y);

  if (AllKeysReleased()) ResetKeys(wnd);
  mouseDown_ = false;
  button_ = 0;
  view_->SetButtonDown(false);
  view_->SetEditedHandle(false, -1);
  strokeDrag_.SetKeyDuringStroke(false);
  EndDrag();
  return flags;
}

TRefreshFlags CMangaEvent::FinishPolygon(CWindowSurface* wnd) {
  if (points_.empty() || toolState_ == nullptr || control_ == nullptr) return 0;
  const TToolState& tool = *toolState_;
  {
    CWaitCursorScope wait;
    const uint32_t colour = control_->GetForeColor();
    const uint8_t alpha = uint8_t(control_->GetOptions().fillAlpha);
    if (tool.IsFillPolygon()) FillOrAddPolygon(this, nullptr, points_, colour, alpha);
    if (tool.IsFillLine()) FillOrAddLine(this, nullptr, points_, colour, alpha);
    if (tool.IsFillFrame()) FillOrAddFrame(this, nullptr, points_, colour, alpha);
    if ((tool.IsSelectRope() || tool.IsSelectPolygon()) && !selectionDrag_.IsActive())
      SelectPolygon(this, nullptr, points_, GetSelectionCombineMode());
  }
  points_.clear();
  RepaintView(wnd);
  return RF_DOCUMENT_CHANGED | RF_NAVI | RF_OBJECT_LIST | RF_LAYER_LIST;
}

TRefreshFlags CMangaEvent::DoubleClick(CWindowSurface* wnd) {
  doubleClicked_ = true;
  if (view_ == nullptr || toolState_ == nullptr) return 0;
  const TToolState& tool = *toolState_;
  TRefreshFlags flags = 0;
  if (tool.IsPolylineTool() && IsPlainKeyState()) flags = FinishPolygon(wnd);
  flags |= guideDrag_.DoubleClick(*this, wnd);
  if (tool.IsSelectRope() && IsPlainKeyState()) {
    points_.clear();
    SelectClear(this, nullptr);
    RepaintView(wnd);
  }
  flags |= handDrag_.DoubleClick(*this, wnd);
  return flags;
}

}  // namespace gesk
