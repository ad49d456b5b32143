#pragma once

// Asks for a new canvas size and the anchor the old image keeps.

#include <cstdint>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormResize2 : public TDialogForm {
 public:
  TFormResize2();

  QLineEdit* EditWidth;
  QLineEdit* EditHeight;
  // 0..8: column + 3 x row of the anchor; 4 is the centre.
  int32_t anchor = 4;
};

extern TFormResize2* FormResize2;

}  // namespace gesk
