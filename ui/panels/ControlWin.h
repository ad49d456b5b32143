#pragma once

// The tool-option panel: the options of the current tool, copied into the
// tool state by its update timer. For now it holds the pressure check boxes
// and the timer the start-up finisher enables, and records its calls.

#include <QCheckBox>
#include <QTimer>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormControl : public TPanelForm {
 public:
  TFormControl();

  // Redraws the stamp and gradation previews for the current tool and colours.
  void DrawStampPreview() { Record("DrawStampPreview"); }
  // Takes the active document's resolution for the size fields (600 without
  // a document).
  void UpdateFillWidth() { Record("UpdateFillWidth"); }
  void PlaceDefault() { ShowAtDefault("PlaceDefault"); }
  // Takes the options of the current brush again and enables the controls.
  void UpdateOptions() { Record("UpdateOptions"); }

  QCheckBox* CheckBoxBrushPress;
  QCheckBox* CheckBoxErasePressureSize;
  QCheckBox* CheckBoxErasePressureTrans;
  QTimer* TimerUpdate;  // 250 ms, off until start-up has finished
};

extern TFormControl* FormControl;

}  // namespace gesk
