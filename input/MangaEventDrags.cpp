// The move tools' drag and the objects' move, as the pointer moves.

#include "document/MangaEngine.h"
#include "input/MangaEvent.h"
#include "view/MangaView.h"

namespace gesk {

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
