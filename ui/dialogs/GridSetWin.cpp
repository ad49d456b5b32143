#include "ui/dialogs/GridSetWin.h"

namespace gesk {

TFormGridSet* FormGridSet = nullptr;

TFormGridSet::TFormGridSet() : TDialogForm("TFormGridSet", "グリッド設定") {
  EditWidthPixel = AddEdit("EditWidthPixel", "100");
  EditHeightPixel = AddEdit("EditHeightPixel", "100");
  EditWidthCm = AddEdit("EditWidthCm", "1.00");
  EditHeightCm = AddEdit("EditHeightCm", "1.00");
  UpDownZoom = AddUpDown("UpDownZoom", 2, 256, 8);
}

}  // namespace gesk
