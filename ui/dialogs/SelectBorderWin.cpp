#include "ui/dialogs/SelectBorderWin.h"

namespace gesk {

TFormSelectBorder* FormSelectBorder = nullptr;

TFormSelectBorder::TFormSelectBorder() : TDialogForm("TFormSelectBorder", "") {
  ComboBox = AddComboBox("ComboBox", {"内側", "外側", "境界線上"}, 0);
  UpDownPixel = AddUpDown("UpDownPixel", 1, 100, 1);
}

}  // namespace gesk
