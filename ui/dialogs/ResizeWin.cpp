#include "ui/dialogs/ResizeWin.h"

namespace gesk {

TFormResize2* FormResize2 = nullptr;

TFormResize2::TFormResize2() : TDialogForm("TFormResize2", "画像サイズの変更") {
  EditWidth = AddEdit("EditWidth", "512");
  EditHeight = AddEdit("EditHeight", "512");
}

}  // namespace gesk
