#pragma once

// The navigator: the active document's thumbnail with the view frame, zoom,
// rotation, undo and redo buttons. For now it records its calls.

#include <cstdint>

#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormNavi : public TPanelForm {
 public:
  TFormNavi();

  void Redraw() { Record("Redraw"); }
  void RefreshThumbnail() { Record("RefreshThumbnail"); }
  void UpdateButtons() { Record("UpdateButtons"); }
  void ShowToolbarForDocument() { Record("ShowToolbarForDocument"); }
  // Drawing times of the canvas moves during a view drag.
  void AddFrameTime(uint32_t ms) { Record("AddFrameTime", {double(ms)}); }
  void ClearFrameTime() { Record("ClearFrameTime"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }
};

extern TFormNavi* FormNavi;

}  // namespace gesk
