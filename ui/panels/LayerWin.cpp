#include "ui/panels/LayerWin.h"

namespace gesk {

TFormLayer* FormLayer = nullptr;

TFormLayer::TFormLayer() : TPanelForm("TFormLayer", "レイヤー", "LayerWindow") {}

void TFormLayer::ClearPreview() {
  Record("ClearPreview");
  previewIndex = -1;
}

}  // namespace gesk
