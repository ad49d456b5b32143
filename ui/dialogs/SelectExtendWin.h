#pragma once

// Asks for a number of pixels to widen, narrow or blur the selection or a
// layer's pixels by; the caller sets the caption.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectExtend : public TDialogForm {
 public:
  TFormSelectExtend();
  // LabelMm: the amount in millimetres at the active document's resolution.
  void UpdateMmLabel();
  void FormActivate() override;

  QLineEdit* Edit;
  // The amount; 1..100.
  QSpinBox* UpDownPixel;
  QLabel* LabelMm;
};

extern TFormSelectExtend* FormSelectExtend;

}  // namespace gesk
