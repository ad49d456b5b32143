#include "ui/dialogs/GridSetWin.h"

namespace gesk {

TFormGridSet* FormGridSet = nullptr;

TFormGridSet::TFormGridSet() : TDialogForm("TFormGridSet", "グリッド設定") {}

}  // namespace gesk
