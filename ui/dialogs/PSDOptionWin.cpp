#include "ui/dialogs/PSDOptionWin.h"

namespace gesk {

TFormPSDOption* FormPSDOption = nullptr;

TFormPSDOption::TFormPSDOption()
    : TDialogForm("TFormPSDOption", "PSD保存オプション", "PSDOptionWindow") {}

}  // namespace gesk
