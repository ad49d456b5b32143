// The mouse press on the canvas: where it happened, the snap guides being
// placed, then the states in the press's order, each of which may start its
// tool's action or drag.

#include <cmath>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The canvas point (x, y) snapped to the document's grid and guides.
void SnapPoint(const CMangaEngine& engine, double x, double y, double& sx, double& sy) {
  sx = x;
  sy = y;
  CMangaSystem* system = engine.GetSystem();
  CMangaAlign::SnapToGrid(engine.GetAlign(), system ? &system->GetGridSettings() : nullptr,
                          engine.GetDpi(), x, y, sx, sy);
}

// Snap guides being placed take the press first (with no key or only Ctrl
// held), then a curve guide's panel (Space not held); true when one took it,
// with flags what it refreshes.
bool GuidesTakePress(CMangaEvent& ev, CGuideEditDrag& guides, const CMangaAlign* align,
                     CWindowSurface* wnd, int button, int32_t x, int32_t y, TRefreshFlags& flags) {
  if (align == nullptr) return false;
  if (align->editing != 0 && (ev.NoKeyHeld() || ev.IsOnlyCtrlHeld())) {
    flags = guides.Press(ev, wnd, button, x, y);
    return true;
  }
  return align->editing == 0 && align->GetSnapMode() == CMangaAlign::kSnapCurve &&
         !IsKeyDown(VK_SPACE) && guides.TakesPanelPress(ev, flags);
}

// The guides' radius: the distance from their centre to the press.
void NoteRadius(CMangaAlign& align, double canvasX, double canvasY) {
  align.radius = int32_t(std::hypot(align.centreX - canvasX, align.centreY - canvasY));
}

}  // namespace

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

void CMangaEvent::PointerPositions(int32_t x, int32_t y, double& cx, double& cy, double& sx,
                                   double& sy, double& smx, double& smy) const {
  view_->ScreenToCanvas(x, y, cx, cy);
  SnapPoint(*view_->GetEngine(), cx, cy, sx, sy);
  view_->CanvasToScreen(sx, sy, smx, smy);
}

CVector2<double> CMangaEvent::CanvasDelta(double dx, double dy) const {
  const CMangaViewInfo& info = view_->GetViewInfo();
  double mx = 1, my = 1;
  info.GetMirror(mx, my);
  CVector2<double> v(dx / info.GetScale() * mx, dy / info.GetScale() * my);
  v.Rotate(info.GetAngle());
  return v;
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

  PointerPositions(x, y, press_.canvasX, press_.canvasY, press_.snapX, press_.snapY,
                   press_.snapViewX, press_.snapViewY);
  press_.viewX = x;
  press_.viewY = y;

  scriptBase_.Press(*this, wnd);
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

  TRefreshFlags flags = 0;
  if (GuidesTakePress(*this, guideDrag_, align, wnd, button, x, y, flags)) return flags;

  // The gates see the button of an earlier press still held: a press while
  // the middle button is down neither edits nor selects.
  const TGates gates = ComputeGates();
  mouseDown_ = true;
  button_ = button;
  pressTool_ = tool;
  view_->SetButtonDown(true);
  if (align != nullptr) NoteRadius(*align, press_.canvasX, press_.canvasY);

  TInputEvent e(wnd, button, x, y, gates, flags);
  HandOn(pressOrder_, &CInputState::OnPress, e, false);
  return e.flags;
}

}  // namespace gesk
