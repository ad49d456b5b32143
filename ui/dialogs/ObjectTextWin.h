#pragma once

// The text editor of text objects.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormObjectText : public TDialogForm {
 public:
  TFormObjectText();
};

extern TFormObjectText* FormObjectText;

}  // namespace gesk
