/*
 * Builds the PSD save options and fits the depth list and halftone box to the document. Only the
 * combine choice is kept in the settings. What is enabled is worked out from the document, on each
 * click of the combine box or by a direct call.
 */
#include "ui/dialogs/PSDOptionWin.h"

#include "base/ConfigFile.h"
#include "document/MangaEngine.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

TFormPSDOption* FormPSDOption = nullptr;

TFormPSDOption::TFormPSDOption() : TDialogForm("TFormPSDOption", "PSD保存オプション") {
  CheckBoxCompress = AddCheckBox("CheckBoxCompress", "圧縮 (PackBits)", true);
  CheckBoxCombine = AddCheckBox("CheckBoxCombine", "レイヤーを統合した状態で保存", true);
  LabelDepth = AddLabel("LabelDepth", "色深度");
  ComboBoxBpp = AddComboBox("ComboBoxBpp", {"32bpp (カラー)", "8bpp (グレースケール)"}, 0);
  CheckBoxColor = AddCheckBox("CheckBoxColor", "レイヤーカラーを黒か白に強制する", false);
  CheckBoxHalftone = AddCheckBox("CheckBoxHalftone", "ハーフトーン情報を無視する", false);
  AddButtons();
  setFixedSize(sizeHint());
  connect(CheckBoxCombine, &QCheckBox::clicked, this,
          [this] { UpdateEnabling(ActiveDialogDocument()); });
}

// Without a config or a saved value the box stays as it is. setChecked does not emit clicked, so
// the depth list follows a loaded value only once UpdateEnabling runs.
void TFormPSDOption::LoadSettings() {
  bool combine = true;
  if (const CConfigFile* config = DialogConfig())
    if (config->GetBool("PSDOptionWindow", "LayerCombine", combine))
      CheckBoxCombine->setChecked(combine);
}

void TFormPSDOption::SaveSettings() {
  if (CConfigFile* config = DialogConfig())
    config->SetBool("PSDOptionWindow", "LayerCombine", CheckBoxCombine->isChecked());
}

void TFormPSDOption::FormActivate() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

void TFormPSDOption::UpdateEnabling(const CMangaEngine* document) {
  if (document == nullptr) return;
  const bool combine = CheckBoxCombine->isChecked();
  LabelDepth->setEnabled(combine);
  ComboBoxBpp->setEnabled(combine);
  // A required depth of 32 picks entry 0, other depths entry 1; with combine off the last choice
  // stays, disabled.
  if (combine) ComboBoxBpp->setCurrentIndex(document->GetRequiredBitDepth() == 32 ? 0 : 1);
  CheckBoxHalftone->setEnabled(document->HasHalftoneLayers());
}

}  // namespace gesk
