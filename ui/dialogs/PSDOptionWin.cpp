#include "ui/dialogs/PSDOptionWin.h"

#include "document/MangaEngine.h"

namespace gesk {

TFormPSDOption* FormPSDOption = nullptr;

TFormPSDOption::TFormPSDOption()
    : TDialogForm("TFormPSDOption", "PSD保存オプション", "PSDOptionWindow") {
  CheckBoxCompress = AddCheckBox("CheckBoxCompress", "圧縮 (PackBits)", true);
  CheckBoxCombine = AddCheckBox("CheckBoxCombine", "レイヤーを統合した状態で保存", true);
  LabelDepth = AddLabel("LabelDepth", "色深度");
  ComboBoxBpp = AddComboBox("ComboBoxBpp", {"32bpp (カラー)", "8bpp (グレースケール)"}, 0);
  CheckBoxColor = AddCheckBox("CheckBoxColor", "レイヤーカラーを黒か白に強制する", false);
  CheckBoxHalftone = AddCheckBox("CheckBoxHalftone", "ハーフトーン情報を無視する", false);
  connect(CheckBoxCombine, &QCheckBox::toggled, this, [this] {
    LabelDepth->setEnabled(CheckBoxCombine->isChecked());
    ComboBoxBpp->setEnabled(CheckBoxCombine->isChecked());
  });
}

void TFormPSDOption::UpdateControls(const CMangaEngine* document) {
  if (document == nullptr) return;
  const bool combine = CheckBoxCombine->isChecked();
  LabelDepth->setEnabled(combine);
  ComboBoxBpp->setEnabled(combine);
  if (combine) ComboBoxBpp->setCurrentIndex(document->GetRequiredBitDepth() == 32 ? 0 : 1);
  CheckBoxHalftone->setEnabled(document->HasHalftoneLayers());
}

}  // namespace gesk
