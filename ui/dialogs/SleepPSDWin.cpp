#include "ui/dialogs/SleepPSDWin.h"

namespace gesk {

TFormSleepPSD* FormSleepPSD = nullptr;

TFormSleepPSD::TFormSleepPSD() : TDialogForm("TFormSleepPSD", "PSD連続出力") {}

}  // namespace gesk
