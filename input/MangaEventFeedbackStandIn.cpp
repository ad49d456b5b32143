// Stand-ins for the status texts, drag previews and drag constraints of the
// input controller, until their own code lands: the texts stay as they are,
// the previews only record that they were asked for, and the constraints and
// the shape rule answer as they will.

#include "base/CallLog.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

#include <cmath>

namespace gesk {

void CMangaEvent::EqualiseMagnitudes(double& a, double& b) {
  if (std::fabs(a) < std::fabs(b))
    a = std::copysign(std::fabs(b), a);
  else
    b = std::copysign(std::fabs(a), b);
}

void CMangaEvent::ConstrainToAxis(double x0, double y0, double& x1, double& y1) {
  if (!IsKeyDown(VK_SHIFT)) return;
  if (std::fabs(y1 - y0) < std::fabs(x1 - x0))
    y1 = y0;
  else
    x1 = x0;
}

bool CMangaEvent::IsShapeAllowed() const {
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return false;
  const bool fillBox = toolState_ && (toolState_->IsFillRect() || toolState_->IsFillEllipse() ||
                                      toolState_->IsFillRectFrame());
  return !(layer->GetType() == kLayerVector && view_->GetViewInfo().IsRotatedOrMirrored() &&
           fillBox);
}

void CMangaEvent::UpdateStatusTexts() {}
void CMangaEvent::UpdateLayerPickStatus() {}
void CMangaEvent::UpdateShapeSizeStatus() {}
void CMangaEvent::UpdateMeasureStatus() {}
void CMangaEvent::UpdateColorStatus() {}
void CMangaEvent::UpdateMoveStatus() {}
void CMangaEvent::DrawCrosshair(CWindowSurface*) {}
void CMangaEvent::PreviewStraightLine(CWindowSurface*) {
  StandInCalls().Add("PreviewStraightLine");
}
void CMangaEvent::PreviewRect(CWindowSurface*) { StandInCalls().Add("PreviewRect"); }
void CMangaEvent::PreviewEllipse(CWindowSurface*) { StandInCalls().Add("PreviewEllipse"); }
void CMangaEvent::PreviewPolyline(CWindowSurface*) { StandInCalls().Add("PreviewPolyline"); }
void CMangaEvent::PreviewDragLine(CWindowSurface*) { StandInCalls().Add("PreviewDragLine"); }

}  // namespace gesk
