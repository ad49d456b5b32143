/*
 * Builds the small name prompt with one edit and the usual buttons, fixed at its natural size;
 * activating it selects the whole name, so typing replaces it.
 */
#include "ui/dialogs/SnapNameWin.h"

namespace gesk {

TFormSnapName* FormSnapName = nullptr;

TFormSnapName::TFormSnapName() : TDialogForm("TFormSnapName", "名前の設定") {
  AddLabel("LabelName", "名前");
  EditName = AddEdit("EditName", "");
  AddButtons();
  setFixedSize(sizeHint());
}

void TFormSnapName::FormActivate() {
  EditName->setFocus();
  EditName->selectAll();
}

}  // namespace gesk
