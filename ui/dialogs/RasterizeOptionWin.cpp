/*
 * Builds the options for flattening a document; the dialog holds only the controls, and their
 * values are read from outside.
 */
#include "ui/dialogs/RasterizeOptionWin.h"

namespace gesk {

TFormRasterizeOption* FormRasterizeOption = nullptr;

TFormRasterizeOption::TFormRasterizeOption()
    : TDialogForm("TFormRasterizeOption", "ラスタライズオプション") {
  LabelDepth = AddLabel("LabelDepth", "色深度");
  ComboBoxBpp = AddComboBox("ComboBoxBpp", {"32bpp (カラー)", "8bpp (グレースケール)"}, 0);
  CheckBoxColor = AddCheckBox("CheckBoxColor", "レイヤーカラーを黒か白に強制する", false);
  CheckBoxHalftone = AddCheckBox("CheckBoxHalftone", "ハーフトーン情報を無視する", false);
  AddButtons();
  // Comes last because sizeHint must count every control and the buttons.
  setFixedSize(sizeHint());
}

void TFormRasterizeOption::FormActivate() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

}  // namespace gesk
