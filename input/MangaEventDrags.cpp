// The drags the mouse dispatch runs: the free-transform box, and the move
// tools' drag with the objects' move.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "image/WindowSurface.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

// ---- The free-transform box, the move and rotate tools' drags --------------

void CMangaEvent::TransformBoxMove(CWindowSurface* wnd, int32_t x, int32_t y, int32_t prevX,
                                   int32_t prevY, double dx, double dy) {
  const CMangaViewInfo& info = view_->GetViewInfo();
  const double z = info.GetScale(), va = info.GetAngle();
  const NRECT& box = view_->GetFloatingBox();
  const double w = box.width, h = box.height;
  const double ox = view_->GetTransformOffsetX(), oy = view_->GetTransformOffsetY();
  const double angle = view_->GetTransformAngle();
  double ex = 0, ey = 0;
  view_->CanvasToScreen(box.x + w / 2 + ox, box.y + h / 2 + oy, ex, ey);
  if (handleHit_.moveDrag) {
    CVector2<double> m(dx / z, dy / z);
    if (info.IsMirrored()) m.x = -m.x;
    m.Rotate(va);
    view_->SetTransformOffsetX(ox + m.x);
    view_->SetTransformOffsetY(oy + m.y);
    RepaintView(wnd);
  } else if (handleHit_.rotateDrag) {
    double d = AngleOf(y - ey, x - ex) - AngleOf(prevY - ey, prevX - ex);
    if (d != 0) {
      if (info.IsMirrored()) d = -d;
      view_->SetTransformAngle(angle + d);
      RepaintView(wnd);
    }
  } else if (handleHit_.scaleDrag && handleHit_.index != -1 && w > 0 && h > 0) {
    CVector2<double> q(x - ex, y - ey);
    q.Rotate(-angle);
    q.Rotate(va);
    const double sx = std::fabs(q.x / z / (w / 2)), sy = std::fabs(q.y / z / (h / 2));
    switch (handleHit_.index) {
      case 0:
      case 2:
      case 4:
      case 6:
        view_->SetTransformScaleX((sx + sy) / 2);
        view_->SetTransformScaleY((sx + sy) / 2);
        break;
      case 3:
      case 7:
        view_->SetTransformScaleX(sx);
        break;
      default:
        view_->SetTransformScaleY(sy);
        break;
    }
    RepaintView(wnd);
  }
  UpdateMoveStatus();
}

void CMangaEvent::MoveToolMove(CWindowSurface* wnd, double dx, double dy) {
  const TGates gates = ComputeGates();
  if (!gates.select || !mouseDown_) return;
  CMangaEngine& engine = *view_->GetEngine();
  CMangaLayer* layer = engine.GetCurrentLayer();
  if (layer == nullptr) return;
  if (gates.edit) moveDrag_.Move(*this, wnd, int32_t(mouseX_), int32_t(mouseY_), dx, dy);
  objectDrag_.MoveObjects(*this, wnd, dx, dy);
}

}  // namespace gesk
