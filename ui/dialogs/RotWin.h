#pragma once

// Asks for the angle by which the current layer turns, by number or by
// dragging in a preview of the layer.

#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class TFormRot : public TDialogForm {
 public:
  TFormRot();

  // EditDeg in degrees as the angle, negated when clockwise; a text that is
  // no number leaves the angle.
  void ReadAngle();
  void DrawPreview();
  // A pointer move over the preview (box coordinates); with the left button
  // held the angle follows the turn around the box's centre.
  void PaintBoxMouseMove(double x, double y, bool leftHeld);
  void FormActivate() override;

  QLineEdit* EditDeg;        // degrees
  QCheckBox* CheckBoxClock;  // clockwise
  QCheckBox* CheckBoxAA;     // smooth resampling
  TPaintBox* PaintBox;
  // Radians; negative turns clockwise on the screen. 0 turns nothing.
  double angle = 0.0;
  double lastX = 0.0, lastY = 0.0;
  // The layer's thumbnail, which the caller draws before the show.
  CImage32 preview{300, 300};
  CImage32 view{300, 300};
};

extern TFormRot* FormRot;

}  // namespace gesk
