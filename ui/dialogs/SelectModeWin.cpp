#include "ui/dialogs/SelectModeWin.h"

namespace gesk {

TFormSelectMode* FormSelectMode = nullptr;

TFormSelectMode::TFormSelectMode() : TDialogForm("TFormSelectMode", "選択範囲カラー設定") {}

}  // namespace gesk
