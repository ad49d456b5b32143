#pragma once

// The key combinations the input controller asks for, answered from its key
// history (which keys are held now), except the last three, which ask the
// live key state.

#include "base/KeySequence.h"

namespace gesk {

class CMangaKeyState {
 public:
  explicit CMangaKeyState(const CKeySequence* sequence) : keys_(sequence) {}

  // No key, or only Shift, only Ctrl, or exactly Shift and Ctrl.
  bool IsPlainOrModifier() const;
  // Not (only Shift, only Ctrl, or exactly Shift and Ctrl).
  bool IsNoModifierOnly() const;
  bool OnlyShift() const;
  bool OnlyCtrl() const;
  bool ShiftCtrl() const;
  bool AltCtrl() const;
  bool OnlyZ() const;
  bool OnlyA() const;
  bool OnlySpace() const;
  // Only Nonconvert, or exactly Space and Shift, or exactly Space and Alt.
  bool HandRotateKeys() const;
  bool OnlyAlt() const;
  bool SpaceCtrlAlt() const;
  bool SpaceCtrl() const;
  // Ctrl with the numeric-pad or main plus (minus) key; Escape.
  bool CtrlPlus() const;
  bool CtrlMinus() const;
  bool EscapeDown() const;

 private:
  const CKeySequence* keys_;
};

}  // namespace gesk
