#include "ui/dialogs/KomaDivWin.h"

namespace gesk {

TFormKomaDiv* FormKomaDiv = nullptr;

TFormKomaDiv::TFormKomaDiv() : TDialogForm("TFormKomaDiv", "コマ分割") {
  UpDownRow = AddUpDown("UpDownRow", 1, 100, 2);
  UpDownColumn = AddUpDown("UpDownColumn", 1, 100, 1);
  EditFrameMarginX = AddEdit("EditFrameMarginX", "3");
  EditFrameMarginY = AddEdit("EditFrameMarginY", "3");
  ComboBoxFrameMarginUnit = AddComboBox("ComboBoxFrameMarginUnit", {"mm", "pixel"}, 0);
}

}  // namespace gesk
