#pragma once

// Asks for the side and width of the band painted along the selection
// border.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectBorder : public TDialogForm {
 public:
  TFormSelectBorder();
  // LabelMm: the amount in millimetres at the active document's resolution.
  void UpdateMmLabel();
  void FormActivate() override;

  QComboBox* ComboBox;  // 0 inside, 1 outside, 2 on the border line
  QLineEdit* Edit;
  QSpinBox* UpDownPixel;
  QLabel* LabelMm;
};

extern TFormSelectBorder* FormSelectBorder;

}  // namespace gesk
