#include "ui/dialogs/ResampleWin.h"

namespace gesk {

TFormResample* FormResample = nullptr;

TFormResample::TFormResample() : TDialogForm("TFormResample", "画像解像度の変更") {
  EditWidth = AddEdit("EditWidth", "512");
  EditHeight = AddEdit("EditHeight", "512");
  EditDpi = AddEdit("EditDpi", "600");
}

}  // namespace gesk
