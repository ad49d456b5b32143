#pragma once

// The brush-control panel: diameter, minimum width, opacity and the
// parameters of the brush in use. For now it records its calls.

#include <cstdint>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormBrushControl : public TPanelForm {
 public:
  TFormBrushControl();

  void Redraw() { Record("Redraw"); }
  // kind 0 is the diameter.
  void ShowStatus(int32_t kind) { Record("ShowStatus", {double(kind)}); }
  void CheckPointerLeft() { Record("CheckPointerLeft"); }
  void PlaceDefault() { ShowAtDefault("PlaceDefault"); }
};

extern TFormBrushControl* FormBrushControl;

}  // namespace gesk
