#pragma once

// The brush panel: the brush library with its six groups and the pattern
// library. For now it holds no brushes or patterns and records its calls.

#include <cstdint>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormBrush : public TPanelForm {
 public:
  TFormBrush();

  void PaintViews() { Record("PaintViews"); }
  void UpdatePageForTool() { Record("UpdatePageForTool"); }
  // Without a selected brush the tool state keeps its own default brush.
  void ApplySelectedBrush() { Record("ApplySelectedBrush"); }
  void UpdateNameAndStatus() { Record("UpdateNameAndStatus"); }
  void RefreshGroupNames() { Record("RefreshGroupNames"); }
  bool SaveBrushSets() {
    Record("SaveBrushSets");
    return true;
  }
  void CheckPointerLeft() { Record("CheckPointerLeft"); }
  void SelectPreviousBrush() { Record("SelectPreviousBrush"); }
  void SelectNextBrush() { Record("SelectNextBrush"); }
  void PastePattern() { Record("PastePattern"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }

  // The selected pattern of the pattern page; -1 for none.
  int32_t selectedPattern = -1;
};

extern TFormBrush* FormBrush;

}  // namespace gesk
