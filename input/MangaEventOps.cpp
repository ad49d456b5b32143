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

}  // namespace gesk
