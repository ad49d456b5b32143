#pragma once

// The colours and opacities that show the outside of the selection and the
// quick mask on the canvas.

#include <cstdint>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectMode : public TDialogForm {
 public:
  TFormSelectMode();

  // The two opacity sliders (0..255) and the two colours (0xAARRGGBB):
  // the outside of the selection, then the quick mask.
  double sliderValue[2] = {255.0, 255.0};
  uint32_t colors[2] = {0xFF0000FF, 0xFFFF0000};
};

extern TFormSelectMode* FormSelectMode;

}  // namespace gesk
