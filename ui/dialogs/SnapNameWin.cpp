#include "ui/dialogs/SnapNameWin.h"

namespace gesk {

TFormSnapName* FormSnapName = nullptr;

TFormSnapName::TFormSnapName() : TDialogForm("TFormSnapName", "名前の設定") {
  EditName = AddEdit("EditName", "");
}

}  // namespace gesk
