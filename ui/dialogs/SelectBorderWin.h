#pragma once

// Asks for the side and width of the band painted along the selection
// border.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectBorder : public TDialogForm {
 public:
  TFormSelectBorder();

  void UpdateMmLabel() { Record("UpdateMmLabel"); }

  QComboBox* ComboBox;  // 0 inside, 1 outside, 2 on the border line
  QSpinBox* UpDownPixel;
};

extern TFormSelectBorder* FormSelectBorder;

}  // namespace gesk
