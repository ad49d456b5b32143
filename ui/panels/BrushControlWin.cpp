#include "ui/panels/BrushControlWin.h"

namespace gesk {

TFormBrushControl* FormBrushControl = nullptr;

TFormBrushControl::TFormBrushControl()
    : TPanelForm("TFormBrushControl", "ブラシコントロール", "BrushControlWindow") {}

}  // namespace gesk
