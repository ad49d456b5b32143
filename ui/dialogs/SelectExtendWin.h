#pragma once

// Asks for a number of pixels to widen, narrow or blur the selection or a
// layer's pixels by; the caller sets the caption.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectExtend : public TDialogForm {
 public:
  TFormSelectExtend();

  void UpdateMmLabel() { Record("UpdateMmLabel"); }

  QSpinBox* UpDownPixel;
};

extern TFormSelectExtend* FormSelectExtend;

}  // namespace gesk
