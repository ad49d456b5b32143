// The canvas cursor: what a click would do here and now, as the states in
// the cursor's order (input/MangaEvent.cpp) ask for it from the tool, the
// temporary tool, the held keys, the pointer and the document; and the two
// small constraints of shape and selection drags.

#include <cmath>
#include <cstdlib>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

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

bool CMangaEvent::IsPaintingTool() const {
  return IsBrushTool() || IsDotTool() || toolState_->IsEraserTool() || toolState_->IsStampTool() ||
         IsQuickMask();
}

int32_t CMangaEvent::GetCursorKind() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || toolState_ == nullptr) return kCursorCurvePanel;
  // The last state in the cursor's order that asks for a kind wins.
  int32_t kind = kCursorCurvePanel;
  for (const CInputState* state : cursorOrder_)
    if (const int32_t asked = state->Cursor(*this); asked >= 0) kind = asked;

  // Busy and the view keys win over everything.
  const CMangaKeyState& keys = *keyState_;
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
  pointer_.viewX = x;
  pointer_.viewY = y;
  view_->SetMousePosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
  view_->ScreenToCanvas(x, y, pointer_.canvasX, pointer_.canvasY);
  CMangaEngine* engine = view_->GetEngine();
  CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
  pointer_.snapX = pointer_.canvasX;
  pointer_.snapY = pointer_.canvasY;
  if (engine != nullptr && engine->GetSystem() != nullptr) {
    CMangaAlign::SnapToGrid(align, &engine->GetSystem()->GetGridSettings(), engine->GetDpi(),
                            pointer_.canvasX, pointer_.canvasY, pointer_.snapX, pointer_.snapY);
  }
  view_->CanvasToScreen(pointer_.snapX, pointer_.snapY, pointer_.snapViewX, pointer_.snapViewY);
  if (align != nullptr) {
    align->pointerX = pointer_.canvasX;
    align->pointerY = pointer_.canvasY;
  }
}

void CMangaEvent::PressForTest(int button, double x, double y) {
  BeginPressForTest(button, x, y);
  MovePointerForTest(x, y);
  press_.snapX = pointer_.snapX;
  press_.snapY = pointer_.snapY;
  press_.snapViewX = pointer_.snapViewX;
  press_.snapViewY = pointer_.snapViewY;
}

}  // namespace gesk
