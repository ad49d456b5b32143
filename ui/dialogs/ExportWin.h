#pragma once

// The export settings of flat image files: keep transparency, JPEG quality.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormExport : public TDialogForm {
 public:
  TFormExport();

  // The value label shows the track bar's quality ("80%").
  void UpdateJpegLabel();

  QCheckBox* CheckBoxAlpha;
  QLabel* LabelJpeg;
  QSlider* TrackBarJpeg;  // 5..95
  QLabel* LabelJpegValue;
};

extern TFormExport* FormExport;

}  // namespace gesk
