// The canvas status texts: the pointer position with the tool's hint, and
// the sizes, distances, colours and offsets of the drag or pick in hand.
// Each state builds its own part (here, beside the message ids); the
// controller's status members hand the texts to the status bar. Every text
// comes from the message catalogue in the interface language.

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
  kMsgBrushSizeReset = 136,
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

// Cuts the fraction off toward zero, so 12.9 reads "12" and -3.7 reads "-3". Move offsets go
// through Rounded instead.
std::string Int(double v) { return IntToString(TruncToInt32Saturated(v)); }

// floor(v + 0.5), held in int's range.
int Rounded(double v) { return TruncToInt32Saturated(std::floor(v + 0.5)); }

// "( x, y )"
std::string Pair(int x, int y) { return "( " + IntToString(x) + ", " + IntToString(y) + " )"; }

// The offset of a move, rounded to whole pixels.
std::string MovingOffsetText(double x, double y) {
  // Halves round upward on both sides of zero, since the value is floor(v + 0.5): 2.5 shows as 3,
  // but -2.5 shows as -2.
  return GetMessageText(kMsgMovingOffset) + " " + Pair(Rounded(x), Rounded(y));
}

// Gives null when there is no view, no engine or no current layer. Callers must test for it, and
// they differ in what null means: some hints treat it like a layer that is not a vector layer,
// others give up.
const CMangaLayer* CurrentLayer(const CMangaEvent& ev) {
  const CMangaView* view = ev.GetView();
  const CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  return engine ? engine->GetCurrentLayer() : nullptr;
}

}  // namespace

// Off the canvas, or without an engine, the result is 0. The bucket's hint in CClickToolState
// passes the value to IsColorBlack.
uint32_t CMangaEvent::ReadMergedUnderPointer() const {
  CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  if (engine == nullptr || !IsPointerInCanvas()) return 0;
  // Only a hint and a cursor depend on it: without memory for the row the
  // pixel counts as not black, and the click itself tells the user.
  try {
    // The canvas test above has to come first, because converting a double outside int32_t's range
    // is undefined.
    return engine->GetMergedPixel(int32_t(pointer_.canvasX), int32_t(pointer_.canvasY));
  } catch (const std::bad_alloc&) {
    // All channels are full here, so the colour test sees white, not black.
    return 0xFFFFFFFFu;
  }
}

// While a stroke is being drawn, both texts keep what they last held. Otherwise the position is
// always rebuilt, and the hint is rebuilt only when a tool is set. Several Hint members
// dereference GetToolState() without a test and rely on the null check made here.
void CMangaEvent::UpdateStatusTexts() {
  if (strokeDrag_.IsActive()) return;
  positionText_ = GetMessageText(kMsgPosition) + " ( " + Int(pointer_.snapX) + ", " +
                  Int(pointer_.snapY) + " )";
  // Cleared before the tool test, so that losing the tool also removes its old hint. The states
  // below only write when they have something to say, so a stale text would otherwise survive.
  hintText_.clear();
  if (toolState_ == nullptr) return;
  // Each state's hint replaces what the states before it gave: the tools'
  // keys first (the selection tools, the object and text tools, the move
  // tool, the stamp, the brush and its size drag); then the zoom keys, the
  // object tool on a turned view or a locked layer, and the guides; the edge
  // brush, the protected bucket, the measuring tools and the base point over
  // those; a turned view and the transform box last.
  const CInputState* const order[] = {
      &selectionDrag_, &objectDrag_, &moveDrag_,  &stamp_,   &sizeDrag_,
      &zoomDrag_,      &layerTools_, &guideDrag_, &strokeDrag_, &clickTools_,
      &measure_,       &scriptBase_, &handDrag_,  &boxDrag_};
  // All states share one string and the last writer wins, so the array order is the priority. With
  // an edge brush, for example, sizeDrag_ first writes the brush keys and strokeDrag_ then
  // replaces them. A state with nothing to say must leave the string alone, because assigning an
  // empty text would wipe an earlier hint.
  for (const CInputState* state : order) state->Hint(*this, hintText_);
}

// The selection pen and the selection eraser also count as selection tools here, so they are
// excluded by name and get no hint from this state.
void CSelectionMoveDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsSelectTool() && !tool.IsSelectPen() && !tool.IsSelectErase())
    hint = GetMessageText(kMsgSelectionKeys);
}

// Off a vector layer, only the text tool gets a hint. On one, the hint depends on the pair of tool
// and current object, and without a current object nothing is written. The tests are separate ifs,
// so a later match replaces an earlier one.
void CObjectMoveDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaLayer* layer = CurrentLayer(ev);
  if (layer == nullptr || layer->GetType() != kLayerVector) {
    if (tool.IsText()) hint = GetMessageText(kMsgTextOnVector);
    return;
  }
  const CMangaVector* object = layer->GetVectorList().GetCurrent();
  if (object == nullptr) return;
  const int32_t k = object->GetType();
  // The vertex, add and delete hints need a path kind. The transform and width hints test the kind
  // number itself, and the divide hint accepts whatever object is current.
  const bool path = TMangaVectorProp::IsPathKind(k);
  if (tool.IsPathVertex() && path) hint = GetMessageText(kMsgPathKeys);
  if (path && tool.IsPathAdd()) hint = GetMessageText(kMsgAddVertex);
  if (path && tool.IsPathDelete()) hint = GetMessageText(kMsgRemoveVertex);
  if (tool.IsPathPick() && (k == 20 || k == 21)) hint = GetMessageText(kMsgTransformLine);
  if (tool.IsPathWidth() && k == 20) hint = GetMessageText(kMsgWidth);
  if (tool.IsPathDivide()) hint = GetMessageText(kMsgPanelDivide);
}

// A missing layer is treated like a raster one and gets the move keys. On a vector layer the limit
// hint needs a current object; without one, the text left by the states before this one stays.
void CMoveToolDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  if (!ev.GetToolState()->IsMove()) return;
  const CMangaLayer* layer = CurrentLayer(ev);
  if (layer == nullptr || layer->GetType() != kLayerVector)
    hint = GetMessageText(kMsgMoveKeys);
  else if (layer->GetVectorList().GetCurrent() != nullptr)
    hint = GetMessageText(kMsgLimitDirection);
}

void CStampSourceState::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaLayer* layer = CurrentLayer(ev);
  const CMangaControl* control = ev.GetControl();
  // Mode 0 is the one in which ChooseRendererKind picks the offset copy, which is why it has a
  // source to explain. The other modes paint with a pattern.
  if ((layer == nullptr || layer->GetType() != kLayerVector) &&
      ev.GetToolState()->IsStampTool() && control && control->GetOptions().stampMode == 0)
    hint = GetMessageText(kMsgStampSource);
}

// Only an existing vector layer suppresses the hint; with no layer at all it is still given. A
// size drag in progress takes precedence over the general brush keys.
void CBrushSizeDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaLayer* layer = CurrentLayer(ev);
  if (layer != nullptr && layer->GetType() == kLayerVector) return;
  if (active_)
    hint = GetMessageText(kMsgBrushSizeReset);
  else if (ev.IsBrushTool())
    hint = GetMessageText(kMsgBrushKeys);
}

void CZoomDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaKeyState& keys = *ev.GetKeyState();
  if (keys.SpaceCtrl()) hint = GetMessageText(kMsgClickZoomIn) + GetMessageText(kMsgDragZoom);
  // Tested second, so zooming out wins should both key tests hold. Each text joins the click
  // message and the shared drag message.
  if (keys.SpaceCtrlAlt()) hint = GetMessageText(kMsgClickZoomOut) + GetMessageText(kMsgDragZoom);
}

// The lock message is tested last and so replaces the one about a turned view. Without a view, the
// view counts as not turned.
void CLayerToolState::Hint(const CMangaEvent& ev, std::string& hint) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaView* view = ev.GetView();
  const bool turned = view && view->GetViewInfo().IsRotatedOrMirrored();
  if (tool.IsPathTool() && turned) hint = GetMessageText(kMsgObjectsTurned);
  const CMangaLayer* layer = CurrentLayer(ev);
  if (layer != nullptr && layer->IsLocked() && tool.IsLayerTool())
    hint = GetMessageText(kMsgLayerLocked);
}

// Each test names one snap mode, and the two curve tests differ in the editing flag, so at most
// one of them applies. In other modes the earlier hint stays.
void CGuideEditDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaView* view = ev.GetView();
  const CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  const CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
  if (align == nullptr) return;
  const int32_t mode = align->GetSnapMode();
  const bool editing = align->editing != 0;
  if (editing && mode == CMangaAlign::kSnapRadial) hint = GetMessageText(kMsgVanishingPoint);
  if (!editing && !align->ellipseMade && mode == CMangaAlign::kSnapCurve)
    hint = GetMessageText(kMsgCurveVertex);
  // Once the curve has points, this assigns an empty string rather than skipping. That
  // deliberately removes a hint written earlier, such as the brush keys.
  if (editing && mode == CMangaAlign::kSnapCurve)
    hint = align->curvePoints.empty() ? GetMessageText(kMsgEllipseSnap) : std::string();
  if (editing && mode == CMangaAlign::kSnapParallel) hint = GetMessageText(kMsgParallelStep);
}

// Runs after the size drag's state and so replaces either of its texts while an edge brush is
// chosen.
void CStrokeDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaControl* control = ev.GetControl();
  const CBrushInfo* brush = control ? control->GetCurrentBrush() : nullptr;
  if (ev.IsBrushTool() && brush != nullptr && brush->kind == kBrushEdge)
    hint = GetMessageText(brush->IsPlainOpaque() ? kMsgEdgeKeep : kMsgEdgeOpaque);
}

void CClickToolState::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaControl* control = ev.GetControl();
  // The order of the tests matters for cost: the merged pixel is read only for the bucket with its
  // protection switched on, not on every pointer move with other tools.
  if (ev.GetToolState()->IsBucket() && control && control->GetOptions().bucketProtect &&
      IsColorBlack(ev.ReadMergedUnderPointer()))
    hint = GetMessageText(kMsgBucketProtect);
}

void CMeasureToolState::Hint(const CMangaEvent& ev, std::string& hint) const {
  const TToolState& tool = *ev.GetToolState();
  if (tool.IsGradation() || tool.IsRuler()) hint = GetMessageText(kMsgMeasureKeys);
}

void CScriptBaseState::Hint(const CMangaEvent& ev, std::string& hint) const {
  if (ev.IsBrushTool() && Applies(ev)) hint = GetMessageText(kMsgBasePoint);
}

void CHandDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaView* view = ev.GetView();
  // Only the angle counts here. A view that is mirrored but not rotated gets no hint from this
  // state, unlike in CLayerToolState, which tests for both.
  if (view && view->GetViewInfo().GetAngle() != 0) hint = GetMessageText(kMsgRotatedView);
}

void CTransformBoxDrag::Hint(const CMangaEvent& ev, std::string& hint) const {
  const CMangaView* view = ev.GetView();
  // Comes last in the order, so during a transform the hint is blank whatever the other states
  // wrote.
  if (view && view->IsTransforming()) hint.clear();
}

// Lists the names of the layers found under the pointer, with a star on the first. With two layers
// named Ink and Tone the list reads "[ * Ink] [Tone] ".
std::string CLayerPickState::StatusText(const CMangaEvent& ev) {
  CMangaView* view = ev.GetView();
  const CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  std::vector<int32_t> found;
  if (engine != nullptr && ev.IsPointerInCanvas())
    engine->GetLayersAt(int32_t(ev.Pointer().canvasX), int32_t(ev.Pointer().canvasY), found);
  std::string text = GetMessageText(kMsgLayerPick);
  // Covers three cases at once: no engine, a pointer off the canvas and no layer at this spot.
  // Past this line the engine cannot be null, since only it fills the list, so the loop uses it
  // untested.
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
  // With another temporary tool, or none, the position text stays as it was.
  if (tempTool_ == kTempLayerPick) positionText_ = CLayerPickState::StatusText(*this);
}

// Gives one of two forms. With a fixed aspect or a centred shape it shows only the size, because
// the press and pointer positions are then not the corners. Otherwise it shows both corners and
// the size.
std::string CShapeToolState::StatusText(const CMangaEvent& ev) {
  const TPointerPos& pointer = ev.Pointer();
  const TPointerPos& press = ev.PressPos();
  const TToolState* tool = ev.GetToolState();
  CMangaControl* control = ev.GetControl();
  double dx = pointer.snapX - press.snapX, dy = pointer.snapY - press.snapY;
  bool aspect = false, centre = false;
  if (tool != nullptr && control != nullptr) {
    const TToolOptions& options = control->GetOptions();
    // Fill and selection tools keep separate aspect and centre options. A tool that is neither
    // leaves both flags false and gets the form with the corners.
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
    // The press point is the centre, so the drag covers only half of each side: a drag of 30 by 20
    // gives a shape of 60 by 40.
    if (centre) dx *= 2, dy *= 2;
    return GetMessageText(kMsgSize) + " ( " + Int(std::fabs(dx)) + ", " + Int(std::fabs(dy)) + " )";
  }
  // The size is cut from the exact difference and not from the corners shown. A press at 10.6 and
  // a pointer at 20.4 read 10 and 20, while the width is 9.8 and reads 9.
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
  // Done on the whole-pixel positions and before anything is measured, so the length, the angle
  // and the end point shown all describe the same constrained line.
  ConstrainToAxis(x0, y0, x1, y1);
  const double length = std::hypot(double(x0) - x1, double(y0) - y1);
  const int dpi = view && view->GetEngine() ? view->GetEngine()->GetDpi() : 0;
  // Cut to hundredths, not rounded: 2.549 cm becomes 254 hundredths and reads 2.54.
  const double cm = std::trunc(PixelToCm(length, dpi) * 100.0) * 0.01;
  double angle = 0;
  // A vertical line has no slope, so its angle is set directly. When both points are the same the
  // angle is 0.
  if (x1 == x0)
    angle = y0 < y1 ? std::numbers::pi / 2 : y1 < y0 ? -std::numbers::pi / 2 : 0.0;
  else
    angle = AngleOf(double(y1) - y0, double(x1) - x0);
  // Canvas y grows downward, so the sign is turned to make angles count upward from the right. A
  // line straight up has -pi/2, which becomes pi/2 and reads 90 degrees. A line straight down
  // becomes -pi/2, gains a full turn and reads 270.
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
  // The page test guards the conversion to int32_t as well as the read.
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
        // Whole-number division rounds the percentage down: 128 gives 12800 / 255 = 50%, 254 gives
        // 99%, and only 255 reads 100%.
        text += GetMessageText(kMsgLayer8) + " ( " + IntToString(v) + " / " +
                IntToString(v * 100 / 255) + "% )";
        break;
      }
      case kLayer1:
        text +=
            GetMessageText(kMsgLayer1) + (layer->GetTile1().GetPixel(lx, ly) ? " ( 1 )" : " ( 0 )");
        break;
      // Other layer types have no pixel to show here, so the text ends after the combined colour.
      default:
        break;
    }
  }
  return text;
}

void CMangaEvent::UpdateColorStatus() { positionText_ = CEyedropperState::StatusText(*this); }

void CMangaEvent::UpdateMoveStatus() {
  // The last of them that moves something shows its offset; with none the
  // text stays.
  const CInputState* const order[] = {&selectionDrag_, &boxDrag_, &objectDrag_, &moveDrag_};
  for (const CInputState* state : order) state->MoveStatus(*this, positionText_);
}

// Measured between the unsnapped canvas positions, unlike the shape and measure texts, which use
// the snapped ones.
void CSelectionMoveDrag::MoveStatus(const CMangaEvent& ev, std::string& text) const {
  if (!IsActive()) return;
  text = MovingOffsetText(ev.Pointer().canvasX - ev.PressPos().canvasX,
                          ev.Pointer().canvasY - ev.PressPos().canvasY);
}

void CTransformBoxDrag::MoveStatus(const CMangaEvent& ev, std::string& text) const {
  const CMangaView* view = ev.GetView();
  // Without a running transform the text is left to the other states.
  if (view == nullptr || !view->IsTransforming()) return;
  text = MovingOffsetText(view->GetTransformOffsetX(), view->GetTransformOffsetY());
}

void CObjectMoveDrag::MoveStatus(const CMangaEvent& ev, std::string& text) const {
  const CMangaLayer* layer = CurrentLayer(ev);
  if (!hover_.textMove || layer == nullptr) return;
  text = MovingOffsetText(layer->GetMoveOffsetX(), layer->GetMoveOffsetY());
}

// Pixels being moved on a raster layer take their offset from the view, while a moved layer takes
// its own. The view needs no test of its own, because CurrentLayer found the layer through it.
void CMoveToolDrag::MoveStatus(const CMangaEvent& ev, std::string& text) const {
  const CMangaLayer* layer = CurrentLayer(ev);
  if (layer == nullptr) return;
  // The selected pixels' offset over the layer's.
  if (layer->IsRaster() && pixelMove_)
    text = MovingOffsetText(ev.GetView()->GetMoveOffsetX(), ev.GetView()->GetMoveOffsetY());
  else if (layerMove_)
    text = MovingOffsetText(layer->GetMoveOffsetX(), layer->GetMoveOffsetY());
}

}  // namespace gesk
