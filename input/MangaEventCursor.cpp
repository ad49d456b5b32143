// The canvas cursor: what a click would do here and now, from the tool, the
// temporary tool, the held keys, the pointer and the document; and the two
// small constraints of shape and selection drags.

#include <cmath>
#include <cstdlib>

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/Tablet.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Objects placed by a box or drawn from a bitmap: no vertices to edit.
bool HasNoVertices(int32_t kind) {
  return kind == 1 || kind == 3 || kind == 6 || kind == 11 || kind == 12 || kind == 31;
}

bool IsPathObject(int32_t kind) { return TMangaVectorProp::IsPathKind(kind); }

// The three-step cursors of the selection tools: plain, only Shift, only
// Ctrl.
int32_t ByModifier(const CMangaKeyState& keys, int32_t plain) {
  if (keys.OnlyShift()) return plain + 1;
  if (keys.OnlyCtrl()) return plain + 2;
  return plain;
}

}  // namespace

void CMangaEvent::EqualiseMagnitudes(double& a, double& b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  a = std::copysign(m, a);
  b = std::copysign(m, b);
}

void CMangaEvent::EqualiseMagnitudes(int& a, int& b) {
  // In 64 bits: |INT_MIN| does not fit an int; such a magnitude stays at
  // INT_MAX.
  const long long m = std::max(std::llabs((long long)a), std::llabs((long long)b));
  const int mag = m > INT32_MAX ? INT32_MAX : int(m);
  a = a < 0 ? -mag : mag;
  b = b < 0 ? -mag : mag;
}

void CMangaEvent::ConstrainToAxis(double x0, double y0, double& x1, double& y1) const {
  if (!IsKeyDown(VK_SHIFT)) return;
  if (std::fabs(y1 - y0) < std::fabs(x1 - x0))
    y1 = y0;
  else
    x1 = x0;
}

void CMangaEvent::ConstrainToAxis(int x0, int y0, int& x1, int& y1) const {
  if (!IsKeyDown(VK_SHIFT)) return;
  if (std::llabs((long long)y1 - y0) < std::llabs((long long)x1 - x0))
    y1 = y0;
  else
    x1 = x0;
}

bool CMangaEvent::IsShapeAllowed() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return false;
  const bool boxFill = toolState_ && (toolState_->IsFillRect() || toolState_->IsFillEllipse() ||
                                      toolState_->IsFillRectFrame());
  return !(layer->GetType() == kLayerVector && view_->GetViewInfo().IsRotatedOrMirrored() &&
           boxFill);
}

bool CMangaEvent::CanPlaceText(double x, double y) const {
  if (toolState_ == nullptr || !toolState_->IsText() || !keys_.NoKeyHeld()) return false;
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || layer->IsLocked()) return false;
  const int32_t px = TruncToInt32Saturated(x), py = TruncToInt32Saturated(y);
  const CVectorList& objects = layer->GetVectorList();
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const CMangaVector* object = objects.GetItem(i);
    if (object->GetType() == 12 && object->IsVisible() && object->GetRect().Contains(px, py))
      return false;
  }
  return true;
}

int32_t CMangaEvent::GetCursorKind() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || toolState_ == nullptr) return kCursorCurvePanel;
  const TToolState& tool = *toolState_;
  const CMangaKeyState& keys = *keyState_;
  const CMangaAlign* align = engine->GetAlign();
  const CMangaSystem* settings = engine->GetSystem();
  const bool quick = IsQuickMask();
  const bool vector = layer->GetType() == kLayerVector;
  const bool guideEditing = align != nullptr && align->editing != 0;
  const bool turned = view_->GetViewInfo().IsRotatedOrMirrored();
  bool drawing = false;
  int32_t kind = kCursorCurvePanel;

  // Drawing tools.
  if (IsBrushTool() || IsDotTool()) {
    drawing = true;
    const bool eraserEnd = tablet_ && tablet_->IsAvailable() && tablet_->GetAltitude() < 0;
    kind = eraserEnd ? kCursorEraser : kCursorPen;
  }
  if (tool.IsEraserTool()) {
    drawing = true;
    kind = kCursorEraser;
  }
  if (tool.IsStampTool()) {
    drawing = true;
    if (control_ && control_->GetOptions().stampMode == 1)
      kind = kCursorPatternStamp;
    else
      kind = keys.OnlyAlt() ? kCursorStampSource : kCursorStamp;
  }
  if (quick) {
    drawing = true;
    kind = settings && settings->GetQuickMaskErase() != 0 ? kCursorEraser : kCursorPen;
  }
  if (tool.IsDrawTool() || quick) {
    if (keys.OnlyZ()) kind = kCursorStraightLine;
    if (vector && !quick) kind = kCursorVectorDraw;
  }
  if (drawing && !guideEditing) {
    if (mouseDown_ && button_ == 1) kind = kCursorEraser;
    if (align && align->GetSnapMode() != CMangaAlign::kSnapNone) kind = kCursorGuideSnap;
    // The quick-mask pen paints the selection itself, unclipped and without
    // the layer's protect-alpha: the straight line, the selection and the
    // layer's alpha matter only to layer strokes.
    if (!quick) {
      if (tempTool_ == kTempStraightLine) kind = vector ? kCursorRefused : kCursorStraightLine;
      if (GetSelectionUnderPointer() == 0) kind = kCursorOutside;
      if (layer->GetType() == kLayer32 && layer->IsProtectAlpha()) {
        const int32_t lx = TruncToInt32Saturated(canvasX_ - layer->GetOffsetX());
        const int32_t ly = TruncToInt32Saturated(canvasY_ - layer->GetOffsetY());
        if ((layer->GetTile32().GetPixel(lx, ly) >> 24) == 0) kind = kCursorOutside;
      }
    }
    if (!CanPaintCurrentLayer()) kind = kCursorRefused;
  }

  // View tools.
  if (const int32_t hand = handDrag_.Cursor(*this); hand >= 0) kind = hand;
  if (tool.IsSpoit())
    kind = IsPointerInCanvas() ? kCursorEyedropper : kCursorRefused;
  else if (tool.IsRuler())
    kind = kCursorRuler;
  else if (tool.IsZoomOut())
    kind = kCursorZoomOut;
  else if (tool.IsZoomIn())
    kind = kCursorZoomIn;

  // Layer transforms.
  if (tool.IsTransformTool()) {
    if (tool.IsMove()) {
      if (!layer->CanMove())
        kind = kCursorRefused;
      else
        kind = layer->GetGroup() < 0 ? kCursorMove : kCursorMoveInGroup;
      if (layer->IsRaster() && IsSelectedUnderPointer())
        kind = IsKeyDown(VK_CONTROL) ? kCursorCopySelection : kCursorMoveSelection;
    } else if (tool.IsRotate()) {
      kind = layer->HasMarkedPathObject() ? kCursorRotate : kCursorRefused;
    }
  }

  // Fills.
  if (tool.IsFillTool()) {
    if (tool.IsBucket()) {
      kind = kCursorBucket;
      if (control_ && control_->GetOptions().bucketProtect && !IsKeyDown(VK_CONTROL) &&
          IsColorBlack(ReadMergedUnderPointer()))
        kind = kCursorRefused;
    } else {
      kind = kCursorFill;
    }
    if (!IsShapeAllowed()) kind = kCursorRefused;
  }

  if (tool.IsGradation()) {
    kind = kCursorGradation;
    if (vector) {
      const CMangaVector* object = layer->GetVectorList().GetCurrent();
      const int32_t k = object ? object->GetType() : 0;
      if (!((k >= 1 && k <= 5) || k == 20 || k == 21)) kind = kCursorRefused;
    }
  }

  if (tool.IsText()) {
    if (CanPlaceText(canvasX_, canvasY_))
      kind = kCursorText;
    else
      kind = turned ? kCursorRefused : kCursorMove;
    if (!vector) kind = kCursorRefused;
  }

  if (!tool.IsStampTool() && keys.OnlyAlt() && (tool.IsDrawTool() || tool.IsFillTool()))
    kind = kCursorEyedropper;

  // The object tool.
  if (tool.IsPathTool() && vector) {
    kind = kCursorObject;
    const CMangaVector* object = layer->GetVectorList().GetCurrent();
    const CAnchorInfo& anchor = objectDrag_.GetHover();
    if (object != nullptr) {
      const int32_t k = object->GetType();
      if (anchor.segmentHit) {
        if (HasNoVertices(k))
          kind = kCursorRefused;
        else if (tool.IsPathAdd() || keys.OnlyShift())
          kind = kCursorSegment;
        else
          kind = kCursorObject;
      }
      if (anchor.hit) {
        kind = kCursorAddVertex;
        if (tool.IsPathDelete()) kind = IsPathObject(k) ? kCursorVertex : kCursorRefused;
        if (tool.IsPathPick()) kind = (k == 20 || k == 21) ? kCursorAddVertex : kCursorRefused;
        if (tool.IsPathWidth()) kind = k == 20 ? kCursorWidth : kCursorRefused;
        if (keys.OnlyCtrl()) kind = HasNoVertices(k) ? kCursorRefused : kCursorVertex;
        if (keys.AltCtrl() && k == 20) kind = kCursorWidth;
        if ((tool.IsPathAdd() || tool.IsPathDelete() || tool.IsPathPick() || tool.IsPathWidth()) &&
            HasNoVertices(k))
          kind = kCursorRefused;
        if (k == 11 || k == 12) kind = kCursorRefused;
      }
      if (anchor.textHit) kind = kCursorMove;
    }
    if (!anchor.hit && !anchor.segmentHit && !anchor.textHit) {
      if (keys.OnlyCtrl()) kind = kCursorObjectCtrl;
      if (keys.OnlyShift()) kind = kCursorObjectShift;
    }
    if (tool.IsPathDivide()) kind = kCursorObject;
    if (turned) kind = kCursorRefused;
  }
  if (tool.IsPathTool() && !vector) kind = kCursorRefused;

  // Selection tools.
  if (tool.IsSelectRect()) kind = ByModifier(keys, kCursorSelectRect);
  if (tool.IsSelectEllipse()) kind = ByModifier(keys, kCursorSelectEllipse);
  if (tool.IsSelectPolygon()) kind = ByModifier(keys, kCursorPolygon);
  if (tool.IsSelectRope()) kind = ByModifier(keys, kCursorLasso);
  if (tool.IsSelectWand())
    kind = IsPointerInCanvas() ? ByModifier(keys, kCursorWand) : kCursorRefused;
  if (tool.IsSelectRange())
    kind = IsPointerInCanvas() ? ByModifier(keys, kCursorRange) : kCursorRefused;
  if (tool.IsSelectTool() && !quick && keys.IsNoModifierOnly() && IsSelectedUnderPointer())
    kind = kCursorOverSelection;

  if (tool.IsLayerTool() && (!layer->IsVisible() || layer->IsLocked())) kind = kCursorRefused;

  if (view_->IsTransforming()) {
    if (const int32_t box = boxDrag_.Cursor(*this); box >= 0) kind = box;
  } else if (tool.IsMaterial1()) {
    kind = kCursorRefused;
  }

  if (!tool.IsPathTool() && keys.AltCtrl()) kind = kCursorFill;
  if (keys.OnlyA()) kind = kCursorLayerPick;
  if (!tool.IsStampTool() && keys.OnlyAlt()) kind = kCursorEyedropper;

  // The curve guide and its button bar.
  if (align && !guideEditing && align->GetSnapMode() == CMangaAlign::kSnapCurve) {
    double distance = 0;
    if (drawing && FindNearestCurvePoint(distance) == -1) kind = kCursorOutside;
    const int32_t sx = TruncToInt32Saturated(mouseX_), sy = TruncToInt32Saturated(mouseY_);
    if (align->panelRect.Contains(sx, sy)) {
      const NRECT& third = align->flipHButton.rect;
      if ((long long)sx >= (long long)third.x + third.width) kind = kCursorMove;
      if (align->closeButton.rect.Contains(sx, sy) || align->flipVButton.rect.Contains(sx, sy) ||
          third.Contains(sx, sy))
        kind = kCursorCurvePanel;
      if (align->rotateButton.rect.Contains(sx, sy)) kind = kCursorRotate;
    }
    if (FindCurveHandleUnderPointer() >= 0) kind = kCursorAddVertex;
  }

  // Busy and the view keys win over everything.
  if (GetBusyFlag() != 0)
    kind = kCursorBusy;
  else if (keys.SpaceCtrlAlt())
    kind = kCursorZoomOut;
  else if (keys.SpaceCtrl())
    kind = kCursorZoomIn;
  else if (keys.HandRotateKeys())
    kind = kCursorHandRotate;
  else if (keys.OnlySpace())
    kind = kCursorHand;
  return kind;
}

void CMangaEvent::MovePointerForTest(double x, double y) {
  mouseX_ = x;
  mouseY_ = y;
  view_->SetMousePosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
  view_->ScreenToCanvas(x, y, canvasX_, canvasY_);
  CMangaEngine* engine = view_->GetEngine();
  CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
  snapX_ = canvasX_;
  snapY_ = canvasY_;
  if (engine != nullptr && engine->GetSystem() != nullptr) {
    CMangaAlign::SnapToGrid(align, &engine->GetSystem()->GetGridSettings(), engine->GetDpi(),
                            canvasX_, canvasY_, snapX_, snapY_);
  }
  view_->CanvasToScreen(snapX_, snapY_, snapMouseX_, snapMouseY_);
  if (align != nullptr) {
    align->pointerX = canvasX_;
    align->pointerY = canvasY_;
  }
}

void CMangaEvent::PressForTest(int button, double x, double y) {
  BeginPressForTest(button, x, y);
  MovePointerForTest(x, y);
  downSnapX_ = snapX_;
  downSnapY_ = snapY_;
  downSnapMouseX_ = snapMouseX_;
  downSnapMouseY_ = snapMouseY_;
}

}  // namespace gesk
