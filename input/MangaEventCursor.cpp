// The canvas cursor: what a click would do here and now, as the states in
// the cursor's order (input/MangaEvent.cpp) ask for it from the tool, the
// temporary tool, the held keys, the pointer and the document.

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

}  // namespace gesk
