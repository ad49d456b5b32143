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

CMangaEvent::CMangaEvent() : keyState_(std::make_unique<CMangaKeyState>(&keys_)) {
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
  stampSourceSet_ = false;
  strokeDrag_.End();
  strokeDrag_.SetKeepsMask(false);
  if (control_ != nullptr) control_->GetStroke().Clear();
  points_.clear();
  pointsAtRelease_.clear();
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
    boxDrag_.Release(*this, nullptr, button_, int32_t(mouseX_), int32_t(mouseY_));
  boxDrag_.Cancel();
  EndDrag();
  if (clearKeys) {
    tempTool_ = 0;
    keys_.Clear();
  }
}

bool CMangaEvent::IsOnlyCtrlHeld() const { return keys_.OnlyKeyHeld(VK_CONTROL); }

double CMangaEvent::GetDragDeltaX() const { return selectionDrag_.DeltaX(*this); }

double CMangaEvent::GetDragDeltaY() const { return selectionDrag_.DeltaY(*this); }

void CMangaEvent::SetPointer(double viewX, double viewY, double canvasX, double canvasY) {
  mouseX_ = viewX;
  mouseY_ = viewY;
  canvasX_ = canvasX;
  canvasY_ = canvasY;
}

bool CMangaEvent::NoDragActive() const {
  return !moveDrag_.IsActive() && !selectionDrag_.IsActive();
}

bool CMangaEvent::IsHandScrolling() const { return handDrag_.IsScrolling(*this); }

bool CMangaEvent::IsHandRotating() const { return handDrag_.IsRotating(*this); }

bool CMangaEvent::IsPointerInCanvas() const {
  if (view_ == nullptr) return false;
  return canvasX_ >= 0 && canvasX_ < view_->GetCanvasWidth() && canvasY_ >= 0 &&
         canvasY_ < view_->GetCanvasHeight();
}

uint8_t CMangaEvent::GetSelectionUnderPointer() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaSelect* selection = engine ? engine->GetCurrentSelection() : nullptr;
  if (selection == nullptr || !selection->GetMask().HasAnyTile()) return 255;
  return selection->GetMask().GetPixel(TruncToInt32Saturated(canvasX_),
                                       TruncToInt32Saturated(canvasY_));
}

bool CMangaEvent::IsSelectedUnderPointer() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaSelect* selection = engine ? engine->GetCurrentSelection() : nullptr;
  if (selection == nullptr || !selection->GetMask().HasAnyTile()) return false;
  return selection->GetMask().GetPixel(TruncToInt32Saturated(canvasX_),
                                       TruncToInt32Saturated(canvasY_)) != 0;
}

int CMangaEvent::GetSelectionCombineMode() const {
  if (keyState_->OnlyCtrl()) return 2;
  if (keyState_->OnlyShift()) return 1;
  return 0;
}

}  // namespace gesk
