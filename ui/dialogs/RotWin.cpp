#include "ui/dialogs/RotWin.h"

namespace gesk {

TFormRot* FormRot = nullptr;

TFormRot::TFormRot() : TDialogForm("TFormRot", "指定角回転") {
  EditDeg = AddEdit("EditDeg", "0");
  CheckBoxClock = AddCheckBox("CheckBoxClock", "時計周り", true);
  CheckBoxAA = AddCheckBox("CheckBoxAA", "高品質処理", true);
}

}  // namespace gesk
