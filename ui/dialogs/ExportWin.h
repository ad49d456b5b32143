#pragma once

// The export settings of flat image files: keep transparency, JPEG quality.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormExport : public TDialogForm {
 public:
  TFormExport();
  // The value label shows the track bar's quality ("80%"), in red below 80.
  void UpdateJpegLabel();
  // The status line: the active document's size.
  void UpdateStatus();
  void FormActivate() override;

  QCheckBox* CheckBoxAlpha;
  QLabel* LabelJpeg;
  QSlider* TrackBarJpeg;  // 5..95
  QLabel* LabelJpegValue;
  QLabel* StatusBar;
};

extern TFormExport* FormExport;

}  // namespace gesk
