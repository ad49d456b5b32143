#include "input/MangaEvent.h"

#include <algorithm>

#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/ToolState.h"
#include "image/NoisePlane.h"
#include "image/NumericHelpers.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The live controllers, for the key reset when the program loses the focus.
std::vector<CMangaEvent*>& LiveControllers() {
  static std::vector<CMangaEvent*> live;
  return live;
}

}  // namespace

// Who gets an event. The press that starts the brush-size drag or the
// selection's move makes it the current drag (current_), which is handed
// the move and the release at the null slot, before the other drags, and
// passed by at its own place; a drag started while another is current runs
// beside it. Several states act in one event, in the orders below:
// - every press inside the view that neither a guide being placed nor the
//   curve guide's panel takes (nor the one that follows a double click
//   finishing a polygon) reaches the hand (a quick render while the hand
//   keys or tool drag the view) and the zoom drag (its anchor), whatever
//   else the press starts;
// - with the brush-size keys the press gives the stroke its first sample
//   (refused, Alt being held), then starts the size drag; with the box up
//   the same press also starts the box's drag; a stroke begun inside a size
//   drag takes the moves;
// - a press on what the object tool's hover last found to move whole
//   starts the object move (Space not held; whatever tool is current by
//   then), and the object tool's press the object drag; the text tool's,
//   on a text object, the object move;
// - a move stops at a guide being placed or a running stroke; the brush
//   outline is drawn before any drag moves; the box moves along a view the
//   hand may just have turned;
// - at the release the hand must still see the move tool running, and the
//   zoom click, the hand and the box act whatever the press started;
// - a double click finishes the polygon tools' points (or drops the
//   lasso's and the selection), then the curve guide being edited, then
//   turns the view upright with the hand's rotation;
// - a key reaches the stroke first, then the previews drawn over the view
//   (the straight line, the measured or dividing line), then the polygon
//   tools' points and the guides being edited, and last the states that
//   have the view drawn again;
// - the cursor is the kind the last state in its order asks for: the hand's
//   tools and keys come after the painting tools, the box's handles after
//   every tool, and the keys that pick a brush size, a layer or a colour,
//   and the curve guide's panel, after the box.
CMangaEvent::CMangaEvent()
    : keyState_(std::make_unique<CMangaKeyState>(&keys_)),
      pressOrder_{&handDrag_,     &strokeDrag_,    &sizeDrag_, &layerPick_, &stamp_,
                  &straightLine_, &objectDrag_,    &boxDrag_,  &zoomDrag_,  &eyedropper_,
                  &moveDrag_,     &selectionDrag_, &polyline_, &clickTools_},
      moveOrder_{&guideDrag_,     &strokeDrag_, &brushOutline_, &stamp_,        nullptr,
                 &handDrag_,      &boxDrag_,    &objectDrag_,   &lineTool_,     &moveDrag_,
                 &sizeDrag_,      &zoomDrag_,   &shapes_,       &straightLine_, &polyline_,
                 &selectionDrag_, &measure_,    &eyedropper_},
      releaseOrder_{&strokeDrag_, &shapes_,  &lineTool_, &polyline_, &selectionDrag_,
                    &measure_,    nullptr,   &handDrag_, &sizeDrag_, &moveDrag_,
                    &objectDrag_, &boxDrag_, &zoomDrag_},
      cursorOrder_{&strokeDrag_, &handDrag_, &eyedropper_, &zoomDrag_,      &moveDrag_,
                   &shapes_,     &measure_,  &objectDrag_, &selectionDrag_, &layerTools_,
                   &boxDrag_,    &sizeDrag_, &layerPick_,  &guideDrag_},
      doubleClickOrder_{&polyline_, &guideDrag_, &handDrag_},
      keyOrder_{&strokeDrag_, &straightLine_, &measure_, &shapes_,    &polyline_,
                &guideDrag_,  &moveDrag_,     &boxDrag_, &objectDrag_} {
  Reset(true);
  InitNoisePlane();
  LiveControllers().push_back(this);
}

CMangaEvent::~CMangaEvent() {
  auto& live = LiveControllers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CMangaEvent::ResetKeysOfAll() {
  for (CMangaEvent* controller : LiveControllers()) controller->ResetKeys(nullptr);
}

void CMangaEvent::Attach(CMangaView* view, TToolState* toolState, CMangaUndo* undo,
                         CMangaControl* control, CTablet* tablet) {
  view_ = view;
  toolState_ = toolState;
  undo_ = undo;
  control_ = control;
  tablet_ = tablet;
}

void CMangaEvent::Reset(bool clearKeys) {
  inMouseDown_ = false;
  mouseDown_ = false;
  button_ = 0;
  selectionDrag_.Cancel();
  stamp_.Forget();
  strokeDrag_.End();
  strokeDrag_.SetKeepsMask(false);
  if (control_ != nullptr) control_->GetStroke().Clear();
  polyline_.Clear();
  doubleClicked_ = false;
  ResetDrag(clearKeys);
}

void CMangaEvent::ResetDrag(bool clearKeys) {
  handDrag_.Cancel();
  moveDrag_.Cancel();
  sizeDrag_.Cancel();
  objectDrag_.Abandon(*this);
  // The box's drag changes only the view's transform: the box stays where
  // the drag took it, as at a release.
  if (boxDrag_.IsActive() && view_ != nullptr)
    boxDrag_.Release(*this, nullptr, button_, int32_t(pointer_.viewX), int32_t(pointer_.viewY));
  boxDrag_.Cancel();
  EndDrag();
  if (clearKeys) {
    tempTool_ = 0;
    keys_.Clear();
  }
}

void CMangaEvent::HandOn(std::span<CInputState* const> order,
                         void (CInputState::*step)(CMangaEvent&, TInputEvent&), TInputEvent& e,
                         bool current) {
  for (CInputState* state : order) {
    if (state == nullptr) {
      if (current_ == nullptr) continue;
      if (step == &CInputState::OnMove)
        e.flags |= current_->Move(*this, e.wnd, e.x, e.y, e.dx, e.dy);
      else
        e.flags |= current_->Release(*this, e.wnd, e.button, e.x, e.y);
    } else if (!current || state != current_) {
      (state->*step)(*this, e);
    }
    if (e.stop) return;
  }
}

bool CMangaEvent::IsOnlyCtrlHeld() const { return keys_.OnlyKeyHeld(VK_CONTROL); }

double CMangaEvent::GetDragDeltaX() const { return selectionDrag_.DeltaX(*this); }

double CMangaEvent::GetDragDeltaY() const { return selectionDrag_.DeltaY(*this); }

void CMangaEvent::SetPointer(double viewX, double viewY, double canvasX, double canvasY) {
  pointer_.viewX = viewX;
  pointer_.viewY = viewY;
  pointer_.canvasX = canvasX;
  pointer_.canvasY = canvasY;
}

bool CMangaEvent::NoDragActive() const {
  return !moveDrag_.IsActive() && !selectionDrag_.IsActive();
}

bool CMangaEvent::IsHandScrolling() const { return handDrag_.IsScrolling(*this); }

bool CMangaEvent::IsHandRotating() const { return handDrag_.IsRotating(*this); }

bool CMangaEvent::IsPointerInCanvas() const {
  if (view_ == nullptr) return false;
  return pointer_.canvasX >= 0 && pointer_.canvasX < view_->GetCanvasWidth() &&
         pointer_.canvasY >= 0 && pointer_.canvasY < view_->GetCanvasHeight();
}

uint8_t CMangaEvent::GetSelectionUnderPointer() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaSelect* selection = engine ? engine->GetCurrentSelection() : nullptr;
  if (selection == nullptr || !selection->GetMask().HasAnyTile()) return 255;
  return selection->GetMask().GetPixel(TruncToInt32Saturated(pointer_.canvasX),
                                       TruncToInt32Saturated(pointer_.canvasY));
}

bool CMangaEvent::IsSelectedUnderPointer() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaSelect* selection = engine ? engine->GetCurrentSelection() : nullptr;
  if (selection == nullptr || !selection->GetMask().HasAnyTile()) return false;
  return selection->GetMask().GetPixel(TruncToInt32Saturated(pointer_.canvasX),
                                       TruncToInt32Saturated(pointer_.canvasY)) != 0;
}

int CMangaEvent::GetSelectionCombineMode() const {
  if (keyState_->OnlyCtrl()) return 2;
  if (keyState_->OnlyShift()) return 1;
  return 0;
}

}  // namespace gesk
