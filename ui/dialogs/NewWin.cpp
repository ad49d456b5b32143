#include "ui/dialogs/NewWin.h"

namespace gesk {

TFormNew* FormNew = nullptr;

TFormNew::TFormNew() : TDialogForm("TFormNew", "画像の新規作成", "NewWindow") {
  EditWidth = AddEdit("EditWidth", "2000");
  EditHeight = AddEdit("EditHeight", "2000");
  ComboBoxDpi =
      AddComboBox("ComboBoxDpi", {"1200", "720", "600", "350", "300", "150", "96"}, 2, true);
  ComboBoxLayer = AddComboBox(
      "ComboBoxLayer", {"1bpp (モノクロ)", "8bpp (グレースケール)", "32bpp (カラー)", "Vector"}, 2);
  ComboBoxAlpha = AddComboBox("ComboBoxAlpha", {"透明", "カラー指定"}, 0);
}

}  // namespace gesk
