#include "ui/dialogs/SelectRangeWin.h"

namespace gesk {

TFormSelectRange* FormSelectRange = nullptr;

TFormSelectRange::TFormSelectRange() : TDialogForm("TFormSelectRange", "色域取得") {}

}  // namespace gesk
