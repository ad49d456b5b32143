#pragma once

// The layer panel: the layer stack of the active document and the current
// layer's mode, opacity and flags. For now it shows no layer preview and
// records its calls.

#include <cstdint>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormLayer : public TPanelForm {
 public:
  TFormLayer();

  void RedrawList() { Record("RedrawList"); }
  void RefreshControls() { Record("RefreshControls"); }
  void ScrollToCurrent() { Record("ScrollToCurrent"); }
  void UpdateMemoryLine() { Record("UpdateMemoryLine"); }
  // Ends the canvas preview of a hovered layer.
  void ClearPreview();
  bool IsPreviewing() const { return previewIndex != -1; }
  void PollPointer() { Record("PollPointer"); }
  bool IsPointerInList() const { return false; }
  void ResetPlacement() { ShowAtDefault("ResetPlacement"); }
  void OpenLayerProperty(int32_t index) { Record("OpenLayerProperty", {double(index)}); }
  // The Edit menu's layer rotations.
  void EditRotateRightItemClick() { Record("EditRotateRightItemClick"); }
  void EditRotateLeftItemClick() { Record("EditRotateLeftItemClick"); }
  void EditRotate180ItemClick() { Record("EditRotate180ItemClick"); }
  void EditRotateRadItemClick() { Record("EditRotateRadItemClick"); }

  // The layer previewed on the canvas while the pointer hovers it; -1 none.
  int32_t previewIndex = -1;
};

extern TFormLayer* FormLayer;

}  // namespace gesk
