#include "ui/dialogs/ObjectTextWin.h"

namespace gesk {

TFormObjectText* FormObjectText = nullptr;

TFormObjectText::TFormObjectText()
    : TDialogForm("TFormObjectText", "テキスト", "ObjectTextWindow") {}

}  // namespace gesk
