#pragma once

// Asks for the name of a snap guide being saved with the document.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSnapName : public TDialogForm {
 public:
  TFormSnapName();
  void FormActivate() override;

  QLineEdit* EditName;
};

extern TFormSnapName* FormSnapName;

}  // namespace gesk
