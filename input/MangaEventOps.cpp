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

CFloatingPixels* CMangaEvent::EditFloating() {
  if (!view_) return nullptr;
  using TAdapter = TFloatingPixelsOf<CMangaView>;
  if (!floating_) floating_ = std::make_unique<TAdapter>();
  static_cast<TAdapter&>(*floating_).Bind(view_);
  return floating_.get();
}

void CMangaEvent::EditCanvasToScreen(double x, double y, double& sx, double& sy) {
  if (view_) {
    view_->CanvasToScreen(x, y, sx, sy);
  } else {
    sx = x;
    sy = y;
  }
}

}  // namespace gesk
