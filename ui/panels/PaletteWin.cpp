#include "ui/panels/PaletteWin.h"

namespace gesk {

TFormPalette* FormPalette = nullptr;

TFormPalette::TFormPalette() : TPanelForm("TFormPalette", "パレット", "PaletteWindow") {}

}  // namespace gesk
