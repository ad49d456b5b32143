#pragma once

// The batch PSD export window: documents dropped on it are written as PSD
// files into a chosen folder. It is shown without blocking.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSleepPSD : public TDialogForm {
 public:
  TFormSleepPSD();
};

extern TFormSleepPSD* FormSleepPSD;

}  // namespace gesk
