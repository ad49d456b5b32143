#pragma once

// Options of writing PSD files.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormPSDOption : public TDialogForm {
 public:
  TFormPSDOption();
};

extern TFormPSDOption* FormPSDOption;

}  // namespace gesk
