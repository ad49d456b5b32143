#include "ui/dialogs/SelectExtendWin.h"

namespace gesk {

TFormSelectExtend* FormSelectExtend = nullptr;

TFormSelectExtend::TFormSelectExtend() : TDialogForm("TFormSelectExtend", "") {
  UpDownPixel = AddUpDown("UpDownPixel", 1, 100, 1);
}

}  // namespace gesk
