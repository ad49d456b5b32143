#pragma once

// The colours and opacities that show the outside of the selection and the
// quick mask on the canvas.

#include <cstdint>

#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class TFormSelectMode : public TDialogForm {
 public:
  TFormSelectMode();

  int ShowModal();
  // Sliders, swatches and value labels drawn again.
  void Redraw();
  // A press on swatch i (0 the outside, 1 the quick mask): the colour
  // dialog at its colour.
  void PaintBoxMouseDown(int i);

  // The two opacity sliders (0..255) and the two colours (0xAARRGGBB):
  // the outside of the selection, then the quick mask. The caller fills
  // and reads these; the sliders show them while the dialog is up.
  double sliderValue[2] = {255.0, 255.0};
  uint32_t colors[2] = {0xFF0000FF, 0xFFFF0000};
  CMultiTrackBar sliders[2];
  TPaintBox* PaintBoxAlpha[2];
  TPaintBox* PaintBoxColor[2];
  QLabel* LabelAlpha[2];
  CImage32 sliderImages[2], swatches[2];
};

extern TFormSelectMode* FormSelectMode;

}  // namespace gesk
