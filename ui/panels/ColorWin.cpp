#include "ui/panels/ColorWin.h"

namespace gesk {

TFormColor* FormColor = nullptr;

TFormColor::TFormColor() : TPanelForm("TFormColor", "カラー", "ColorWindow") {}

}  // namespace gesk
