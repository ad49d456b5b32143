#pragma once

// The colour panel: the foreground and background colours with the colour
// picker. For now it records its calls.

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormColor : public TPanelForm {
 public:
  TFormColor();

  void PaintPanel() { Record("PaintPanel"); }
  // Takes the current colour from the tool state.
  void SyncFromControl() { Record("SyncFromControl"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }
};

extern TFormColor* FormColor;

}  // namespace gesk
