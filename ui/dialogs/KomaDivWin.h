#pragma once

// Divides a comic panel frame into rows and columns with margins.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormKomaDiv : public TDialogForm {
 public:
  TFormKomaDiv();

  QSpinBox* UpDownRow;
  QSpinBox* UpDownColumn;
  QLineEdit* EditFrameMarginX;
  QLineEdit* EditFrameMarginY;
  QComboBox* ComboBoxFrameMarginUnit;  // 0 mm, 1 pixel
};

extern TFormKomaDiv* FormKomaDiv;

}  // namespace gesk
