// The button release (which completes what the press and the moves began),
// the polygon finish and the double click.

#include <cmath>

#include "base/KeySequence.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

// Takes the first hit in list order, so of two overlapping text objects the one with the lower
// index wins. The position tested is the one kept in pointer_, cut to whole canvas units. On every
// false return index is -1.
bool CMangaEvent::FindTextObjectAtPointer(int32_t& index) const {
  index = -1;
  if (view_ == nullptr || toolState_ == nullptr || !toolState_->IsText()) return false;
  if (IsKeyDown(VK_SPACE) || IsKeyDown(VK_NONCONVERT)) return false;
  const CMangaEngine* engine = view_->GetEngine();
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || layer->IsLocked() || layer->GetType() != kLayerVector) return false;
  const CVectorList& list = layer->GetVectorList();
  const int32_t px = int32_t(pointer_.canvasX), py = int32_t(pointer_.canvasY);
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const CMangaVector* object = list.GetItem(i);
    if (object == nullptr || object->GetType() != 12 || !object->IsVisible()) continue;
    const NRECT& r = object->GetRect();
    // The right and bottom edges are outside: with r.x 10 and width 5, px from 10 to 14 hits and
    // 15 misses. A rectangle of zero width or height cannot be hit.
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
  TRefreshFlags flags = guideDrag_.Release(*this, wnd, button, x, y);
  // No press is under way when MouseDown returned early, for instance because the guides took the
  // press or it fell outside the view. The release states are then skipped, but the flags from the
  // guides' release still go back.
  if (!mouseDown_) {
    Reset(false);
    return flags;
  }
  // The gates must be computed before button_ is set to 0 below: ComputeGates reads it, and a
  // release of button 2 must still find editing blocked. The guides' flags go in as the start
  // value, so the states add to them.
  TInputEvent e(wnd, button, x, y, ComputeGates(), flags);
  HandOn(releaseOrder_, &CInputState::OnRelease, e, true);
  flags = e.flags;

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
  std::vector<CVector2<double>>& points = polyline_.Points();
  if (points.empty() || toolState_ == nullptr || control_ == nullptr) return 0;
  const TToolState& tool = *toolState_;
  {
    CWaitCursorScope wait;
    const uint32_t colour = control_->GetForeColor();
    const uint8_t alpha = uint8_t(control_->GetOptions().fillAlpha);
    if (tool.IsFillPolygon()) FillOrAddPolygon(this, nullptr, points, colour, alpha);
    if (tool.IsFillLine()) FillOrAddLine(this, nullptr, points, colour, alpha);
    if (tool.IsFillFrame()) FillOrAddFrame(this, nullptr, points, colour, alpha);
    if ((tool.IsSelectRope() || tool.IsSelectPolygon()) && !selectionDrag_.IsActive())
      SelectPolygon(this, nullptr, points, GetSelectionCombineMode());
  }
  // Cleared only after the operations above have read the points. An empty list makes a second
  // call return 0 at the top.
  points.clear();
  RepaintView(wnd);
  return RF_DOCUMENT_CHANGED | RF_NAVI | RF_OBJECT_LIST | RF_LAYER_LIST;
}

TRefreshFlags CMangaEvent::DoubleClick(CWindowSurface* wnd) {
  // Set before the null checks; the next MouseDown that gets past its own checks reads and clears
  // it.
  doubleClicked_ = true;
  if (view_ == nullptr || toolState_ == nullptr) return 0;
  TInputEvent e(wnd, button_, TruncToInt32Saturated(pointer_.viewX),
                TruncToInt32Saturated(pointer_.viewY), TGates(), 0);
  for (CInputState* state : doubleClickOrder_) state->OnDoubleClick(*this, e);
  return e.flags;
}

}  // namespace gesk
