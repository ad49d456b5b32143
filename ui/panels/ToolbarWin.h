#pragma once

// The toolbar: 30 tool slots, each a tool kind and sub-tool. Choosing a slot
// sets the program's tool record; the icons, hover and status text come with
// the toolbar itself.

#include <cstdint>

#include "document/ToolState.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class CMangaSystem;

inline constexpr int32_t kToolSlotCount = 30;

// The first slot whose tool the record holds, tested from slot 29 down; 0
// (the brush) when none matches.
int32_t ToolSlotFromState(const TToolState& tool);

class TFormToolbar : public TPanelForm {
 public:
  TFormToolbar();

  // The settings whose quick-mask flag the selection pen and eraser slots
  // switch on; none leaves the flag alone.
  void SetSystem(CMangaSystem* system) { system_ = system; }

  // Ignores a slot outside 0..29. Otherwise switches quick mask off, writes
  // the slot's kind and sub-tool into the tool record (slots 22 and 23 switch
  // quick mask on, to paint or to erase) and, with remember, keeps the record
  // as the user's tool.
  void SelectTool(int32_t slot, bool remember);
  void SelectCurrentTool() { SelectTool(ToolSlotFromState(GetToolState()), true); }
  void Repaint() { Record("Repaint"); }
  void CheckPointerLeft() { Record("CheckPointerLeft"); }
  void PlaceDefault() { ShowAtDefault("PlaceDefault"); }

  // The last tool chosen with remember.
  TToolState userTool;

 private:
  CMangaSystem* system_ = nullptr;
};

extern TFormToolbar* FormToolbar;

}  // namespace gesk
