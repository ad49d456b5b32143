#pragma once

// The new-page dialog: page size, resolution, first layer and background.
// It only holds the values; the New command reads them after OK.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormNew : public TDialogForm {
 public:
  TFormNew();

  QLineEdit* EditWidth;  // pixels
  QLineEdit* EditHeight;
  QComboBox* ComboBoxDpi;
  QComboBox* ComboBoxLayer;  // the first layer's kind: 0 1-bit .. 3 vector
  QComboBox* ComboBoxAlpha;  // 0 transparent, 1 the background colour
};

extern TFormNew* FormNew;

}  // namespace gesk
