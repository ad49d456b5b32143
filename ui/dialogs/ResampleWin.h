#pragma once

// Asks for a new pixel size and resolution of the document or a layer.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormResample : public TDialogForm {
 public:
  TFormResample();

  QLineEdit* EditWidth;
  QLineEdit* EditHeight;
  QLineEdit* EditDpi;
};

extern TFormResample* FormResample;

}  // namespace gesk
