#pragma once

// The palette panel: six palettes of named colours. For now it holds none and
// records its calls.

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormPalette : public TPanelForm {
 public:
  TFormPalette();

  void RefreshGroupNames() { Record("RefreshGroupNames"); }
  void HoverLeavePoll() { Record("HoverLeavePoll"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }
};

extern TFormPalette* FormPalette;

}  // namespace gesk
