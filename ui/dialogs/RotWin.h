#pragma once

// Asks for the angle by which the current layer turns, by number or by
// dragging in a preview of the layer.

#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormRot : public TDialogForm {
 public:
  TFormRot();

  QLineEdit* EditDeg;        // degrees
  QCheckBox* CheckBoxClock;  // clockwise
  QCheckBox* CheckBoxAA;     // smooth resampling
  // Radians; negative turns clockwise on the screen. 0 turns nothing.
  double angle = 0.0;
  // The layer's thumbnail, which the caller draws before the show.
  CImage32 preview{300, 300};
};

extern TFormRot* FormRot;

}  // namespace gesk
