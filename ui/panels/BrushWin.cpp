#include "ui/panels/BrushWin.h"

namespace gesk {

TFormBrush* FormBrush = nullptr;

TFormBrush::TFormBrush() : TPanelForm("TFormBrush", "ブラシ", "BrushWindow") {}

}  // namespace gesk
