// The canvas status texts: the pointer position with the tool's hint, and
// the sizes, distances, colours and offsets of the drag or pick in hand.
// Every text comes from the message catalogue in the interface language.

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/Units.h"
#include "input/DragConstraints.h"
#include "input/MangaEvent.h"
#include "input/ToolStates.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Message ids of the status texts.
enum : int {
  kMsgPosition = 71,
  kMsgRange = 73,
  kMsgSize = 74,
  kMsgMovingOffset = 124,
  kMsgMeasureRange = 125,
  kMsgDistance = 126,
  kMsgAngle = 127,
  kMsgDegrees = 128,
  kMsgCombinedRgb = 129,
  kMsgLayer32 = 130,
  kMsgLayer8 = 131,
  kMsgLayer1 = 132,
  kMsgLayerPick = 133,
  kMsgSelectionKeys = 134,
  kMsgRotatedView = 135,
  kMsgMoveKeys = 137,
  kMsgBrushKeys = 138,
  kMsgStampSource = 139,
  kMsgLayerLocked = 140,
  kMsgTextOnVector = 141,
  kMsgVanishingPoint = 142,
  kMsgEllipseSnap = 143,
  kMsgParallelStep = 144,
  kMsgCurveVertex = 145,
  kMsgEdgeKeep = 146,
  kMsgEdgeOpaque = 147,
  kMsgBasePoint = 148,
  kMsgLimitDirection = 149,
  kMsgBucketProtect = 150,
  kMsgMeasureKeys = 151,
  kMsgPathKeys = 152,
  kMsgAddVertex = 153,
  kMsgRemoveVertex = 154,
  kMsgTransformLine = 155,
  kMsgWidth = 156,
  kMsgObjectsTurned = 157,
  kMsgPanelDivide = 158,
  kMsgClickZoomIn = 159,
  kMsgClickZoomOut = 160,
  kMsgDragZoom = 161,
};

std::string Int(double v) { return IntToString(TruncToInt32Saturated(v)); }

// floor(v + 0.5), held in int's range.
int Rounded(double v) { return TruncToInt32Saturated(std::floor(v + 0.5)); }

// "( x, y )"
std::string Pair(int x, int y) { return "( " + IntToString(x) + ", " + IntToString(y) + " )"; }

}  // namespace

uint32_t CMangaEvent::ReadMergedUnderPointer() const {
  CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  if (engine == nullptr || !IsPointerInCanvas()) return 0;
  // Only a hint and a cursor depend on it: without memory for the row the
  // pixel counts as not black, and the click itself tells the user.
  try {
    return engine->GetMergedPixel(int32_t(pointer_.canvasX), int32_t(pointer_.canvasY));
  } catch (const std::bad_alloc&) {
    return 0xFFFFFFFFu;
  }
}

void CMangaEvent::UpdateStatusTexts() {
  if (strokeDrag_.IsActive()) return;
  positionText_ = GetMessageText(kMsgPosition) + " ( " + Int(pointer_.snapX) + ", " +
                  Int(pointer_.snapY) + " )";
  hintText_.clear();
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (toolState_ == nullptr) return;
  const TToolState& tool = *toolState_;
  const CMangaKeyState& keys = *keyState_;
  const CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
  std::string hint;

  if (tool.IsSelectTool() && !tool.IsSelectPen() && !tool.IsSelectErase())
    hint = GetMessageText(kMsgSelectionKeys);
  if (layer != nullptr && layer->GetType() == kLayerVector) {
    if (const CMangaVector* object = layer->GetVectorList().GetCurrent()) {
      const int32_t k = object->GetType();
      const bool path = TMangaVectorProp::IsPathKind(k);
      if (tool.IsPathVertex() && path) hint = GetMessageText(kMsgPathKeys);
      if (path && tool.IsPathAdd()) hint = GetMessageText(kMsgAddVertex);
      if (path && tool.IsPathDelete()) hint = GetMessageText(kMsgRemoveVertex);
      if (tool.IsPathPick() && (k == 20 || k == 21)) hint = GetMessageText(kMsgTransformLine);
      if (tool.IsPathWidth() && k == 20) hint = GetMessageText(kMsgWidth);
      if (tool.IsPathDivide()) hint = GetMessageText(kMsgPanelDivide);
      if (tool.IsMove()) hint = GetMessageText(kMsgLimitDirection);
    }
  } else {
    if (tool.IsText()) hint = GetMessageText(kMsgTextOnVector);
    // A brush-size drag shows its own hint.
    if (!sizeDrag_.Status(hint)) {
      if (tool.IsMove())
        hint = GetMessageText(kMsgMoveKeys);
      else if (IsBrushTool())
        hint = GetMessageText(kMsgBrushKeys);
      else if (tool.IsStampTool() && control_ && control_->GetOptions().stampMode == 0)
        hint = GetMessageText(kMsgStampSource);
    }
  }
  if (keys.SpaceCtrl()) hint = GetMessageText(kMsgClickZoomIn) + GetMessageText(kMsgDragZoom);
  if (keys.SpaceCtrlAlt()) hint = GetMessageText(kMsgClickZoomOut) + GetMessageText(kMsgDragZoom);
  const bool turned = view_ && view_->GetViewInfo().IsRotatedOrMirrored();
  if (tool.IsPathTool() && turned) hint = GetMessageText(kMsgObjectsTurned);
  if (layer != nullptr && layer->IsLocked() && tool.IsLayerTool())
    hint = GetMessageText(kMsgLayerLocked);
  if (align != nullptr) {
    const int32_t mode = align->GetSnapMode();
    const bool editing = align->editing != 0;
    if (editing && mode == CMangaAlign::kSnapRadial) hint = GetMessageText(kMsgVanishingPoint);
    if (!editing && !align->ellipseMade && mode == CMangaAlign::kSnapCurve)
      hint = GetMessageText(kMsgCurveVertex);
    if (editing && mode == CMangaAlign::kSnapCurve)
      hint = align->curvePoints.empty() ? GetMessageText(kMsgEllipseSnap) : std::string();
    if (editing && mode == CMangaAlign::kSnapParallel) hint = GetMessageText(kMsgParallelStep);
  }
  const CBrushInfo* brush = control_ ? control_->GetCurrentBrush() : nullptr;
  if (IsBrushTool() && brush != nullptr && brush->kind == kBrushEdge)
    hint = GetMessageText(brush->IsPlainOpaque() ? kMsgEdgeKeep : kMsgEdgeOpaque);
  if (tool.IsBucket() && control_ && control_->GetOptions().bucketProtect &&
      IsColorBlack(ReadMergedUnderPointer()))
    hint = GetMessageText(kMsgBucketProtect);
  if (tool.IsGradation() || tool.IsRuler()) hint = GetMessageText(kMsgMeasureKeys);
  if (IsBrushTool() && CScriptBaseState::Applies(*this)) hint = GetMessageText(kMsgBasePoint);
  if (view_ && view_->GetViewInfo().GetAngle() != 0) hint = GetMessageText(kMsgRotatedView);
  if (view_ && view_->IsTransforming()) hint.clear();
  hintText_ = hint;
}

std::string CLayerPickState::StatusText(const CMangaEvent& ev) {
  CMangaView* view = ev.GetView();
  const CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  std::vector<int32_t> found;
  if (engine != nullptr && ev.IsPointerInCanvas())
    engine->GetLayersAt(int32_t(ev.Pointer().canvasX), int32_t(ev.Pointer().canvasY), found);
  std::string text = GetMessageText(kMsgLayerPick);
  if (found.empty()) return text + " [ ]";
  text += " ";
  for (size_t i = 0; i < found.size(); ++i) {
    const CMangaLayer* layer = engine->GetLayer(found[i]);
    text.append("[").append(i == 0 ? " * " : "");
    if (layer) text.append(layer->GetNameString());
    text.append("] ");
  }
  return text;
}

void CMangaEvent::UpdateLayerPickStatus() {
  if (tempTool_ == kTempLayerPick) positionText_ = CLayerPickState::StatusText(*this);
}

std::string CShapeToolState::StatusText(const CMangaEvent& ev) {
  const TPointerPos& pointer = ev.Pointer();
  const TPointerPos& press = ev.PressPos();
  const TToolState* tool = ev.GetToolState();
  CMangaControl* control = ev.GetControl();
  double dx = pointer.snapX - press.snapX, dy = pointer.snapY - press.snapY;
  bool aspect = false, centre = false;
  if (tool != nullptr && control != nullptr) {
    const TToolOptions& options = control->GetOptions();
    if (tool->IsFillTool()) {
      aspect = options.fillAspect != 0;
      centre = options.fillCenter != 0;
    } else if (tool->IsSelectTool()) {
      aspect = options.selectAspect != 0;
      centre = options.selectCenter != 0;
    }
  }
  if (aspect || centre) {
    if (aspect) EqualiseMagnitudes(dx, dy);
    if (centre) dx *= 2, dy *= 2;
    return GetMessageText(kMsgSize) + " ( " + Int(std::fabs(dx)) + ", " + Int(std::fabs(dy)) + " )";
  }
  return GetMessageText(kMsgRange) + " " +
         Pair(TruncToInt32Saturated(press.snapX), TruncToInt32Saturated(press.snapY)) + " - " +
         Pair(TruncToInt32Saturated(pointer.snapX), TruncToInt32Saturated(pointer.snapY)) + "  " +
         GetMessageText(kMsgSize) + " " +
         Pair(TruncToInt32Saturated(std::fabs(dx)), TruncToInt32Saturated(std::fabs(dy)));
}

void CMangaEvent::UpdateShapeSizeStatus() { positionText_ = CShapeToolState::StatusText(*this); }

std::string CMeasureToolState::StatusText(const CMangaEvent& ev) {
  const TPointerPos& pointer = ev.Pointer();
  const TPointerPos& press = ev.PressPos();
  CMangaView* view = ev.GetView();
  const int x0 = TruncToInt32Saturated(press.snapX), y0 = TruncToInt32Saturated(press.snapY);
  int x1 = TruncToInt32Saturated(pointer.snapX), y1 = TruncToInt32Saturated(pointer.snapY);
  ConstrainToAxis(x0, y0, x1, y1);
  const double length = std::hypot(double(x0) - x1, double(y0) - y1);
  const int dpi = view && view->GetEngine() ? view->GetEngine()->GetDpi() : 0;
  const double cm = std::trunc(PixelToCm(length, dpi) * 100.0) * 0.01;
  double angle = 0;
  if (x1 == x0)
    angle = y0 < y1 ? std::numbers::pi / 2 : y1 < y0 ? -std::numbers::pi / 2 : 0.0;
  else
    angle = AngleOf(double(y1) - y0, double(x1) - x0);
  angle = -angle;
  if (angle < 0) angle += 2 * std::numbers::pi;
  const double degrees = angle / (2 * std::numbers::pi) * 360.0;
  return GetMessageText(kMsgDistance) + " ( " + Int(length) + " pixel / " +
         RealToFixedString(cm, 2) + " cm )" + "  " + GetMessageText(kMsgAngle) + " ( " +
         RealToFixedString(degrees, 2) + " " + GetMessageText(kMsgDegrees) + " )" + " " +
         GetMessageText(kMsgMeasureRange) + " " + Pair(x0, y0) + " - " + Pair(x1, y1);
}

void CMangaEvent::UpdateMeasureStatus() { positionText_ = CMeasureToolState::StatusText(*this); }

std::string CEyedropperState::StatusText(const CMangaEvent& ev) {
  const TPointerPos& pointer = ev.Pointer();
  CMangaView* view = ev.GetView();
  // The picker's colour over white on the page; 0 off it.
  const CMangaEngine* document = view ? view->GetEngine() : nullptr;
  const uint32_t merged =
      document && ev.IsPointerInCanvas()
          ? document->PickColorAt(int32_t(pointer.canvasX), int32_t(pointer.canvasY))
          : 0;
  std::string text = GetMessageText(kMsgCombinedRgb) + " ( " + IntToString(RedOf(merged)) + ", " +
                     IntToString(GreenOf(merged)) + ", " + IntToString(BlueOf(merged)) + " )   ";
  const CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer != nullptr) {
    // Layer pixels read through the tiles: 0 off the layer or over a missing
    // tile.
    const int32_t lx = TruncToInt32Saturated(pointer.canvasX - layer->GetOffsetX());
    const int32_t ly = TruncToInt32Saturated(pointer.canvasY - layer->GetOffsetY());
    switch (layer->GetType()) {
      case kLayer32: {
        const uint32_t p = layer->GetTile32().GetPixel(lx, ly);
        text += GetMessageText(kMsgLayer32) + " ( " + IntToString(RedOf(p)) + ", " +
                IntToString(GreenOf(p)) + ", " + IntToString(BlueOf(p)) + " / " +
                IntToString(AlphaOf(p)) + " )";
        break;
      }
      case kLayer8: {
        const int v = layer->GetTile8().GetPixel(lx, ly);
        text += GetMessageText(kMsgLayer8) + " ( " + IntToString(v) + " / " +
                IntToString(v * 100 / 255) + "% )";
        break;
      }
      case kLayer1:
        text +=
            GetMessageText(kMsgLayer1) + (layer->GetTile1().GetPixel(lx, ly) ? " ( 1 )" : " ( 0 )");
        break;
      default:
        break;
    }
  }
  return text;
}

void CMangaEvent::UpdateColorStatus() { positionText_ = CEyedropperState::StatusText(*this); }

void CMangaEvent::UpdateMoveStatus() {
  bool any = false;
  int a = 0, b = 0;
  if (selectionDrag_.IsActive()) {
    a = Rounded(pointer_.canvasX - press_.canvasX);
    b = Rounded(pointer_.canvasY - press_.canvasY);
    any = true;
  }
  if (view_ && view_->IsTransforming()) {
    a = Rounded(view_->GetTransformOffsetX());
    b = Rounded(view_->GetTransformOffsetY());
    any = true;
  }
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if ((moveDrag_.IsLayerMove() || objectDrag_.IsObjectMove()) && layer != nullptr) {
    a = Rounded(layer->GetMoveOffsetX());
    b = Rounded(layer->GetMoveOffsetY());
    any = true;
  }
  if (layer != nullptr && layer->IsRaster() && moveDrag_.IsPixelMove()) {
    a = Rounded(view_->GetMoveOffsetX());
    b = Rounded(view_->GetMoveOffsetY());
    any = true;
  }
  if (any) positionText_ = GetMessageText(kMsgMovingOffset) + " " + Pair(a, b);
}

}  // namespace gesk
