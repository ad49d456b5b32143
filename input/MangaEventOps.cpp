// The controller as the editing operations see it (ops/EditHost.h).

#include "input/MangaEvent.h"
#include "view/MangaView.h"
#include "view/MangaViewInfo.h"

namespace gesk {

CMangaEngine* CMangaEvent::EditDocument() { return view_ ? view_->GetEngine() : nullptr; }

double CMangaEvent::EditViewAngle() { return view_ ? view_->GetViewInfo().GetAngle() : 0.0; }

void CMangaEvent::UpdateVectorLayers(int32_t layerIndex) {
  if (view_) view_->UpdateVectorLayers(true, false, layerIndex);
}

bool CMangaEvent::SetupBrushForTool(double x, double y) {
  if (control_ == nullptr || keyState_ == nullptr) return false;
  TStrokePoint sample;
  sample.x = x;
  sample.y = y;
  return ChooseRendererKind(sample);
}

// The operations get no window of their own: the view repaints into its
// picture, which the document window shows on its next paint.
void CMangaEvent::RedrawEditView(IWindow*) { RepaintView(nullptr); }

}  // namespace gesk
