/*
 * Answers yes-or-no questions about key combinations for the input code. Most compare the whole
 * set of held keys, so one extra key makes them false, while the plus, minus and Escape queries
 * ignore other keys. The object keeps just a pointer to the key sequence, which must outlive it.
 */
#include "input/MangaKeyState.h"

#include "base/SysHelpers.h"
#include "platform/VirtualKeys.h"

namespace gesk {

// IsNoModifierOnly is also true with no key held, so that case is asked first. Shift with A fails
// both tests and gives false.
bool CMangaKeyState::IsPlainOrModifier() const { return keys_->NoKeyHeld() || !IsNoModifierOnly(); }

bool CMangaKeyState::IsNoModifierOnly() const {
  return !(OnlyShift() || OnlyCtrl() || ShiftCtrl());
}

bool CMangaKeyState::OnlyShift() const { return keys_->OnlyKeyHeld(VK_SHIFT); }
bool CMangaKeyState::OnlyCtrl() const { return keys_->OnlyKeyHeld(VK_CONTROL); }
bool CMangaKeyState::ShiftCtrl() const { return keys_->HeldExactly({VK_SHIFT, VK_CONTROL}); }
bool CMangaKeyState::AltCtrl() const { return keys_->HeldExactly({VK_MENU, VK_CONTROL}); }
bool CMangaKeyState::OnlyZ() const { return keys_->OnlyKeyHeld('Z'); }
bool CMangaKeyState::OnlyA() const { return keys_->OnlyKeyHeld('A'); }
bool CMangaKeyState::OnlySpace() const { return keys_->OnlyKeyHeld(VK_SPACE); }

bool CMangaKeyState::HandRotateKeys() const {
  return keys_->OnlyKeyHeld(VK_NONCONVERT) || keys_->HeldExactly({VK_SPACE, VK_SHIFT}) ||
         keys_->HeldExactly({VK_SPACE, VK_MENU});
}

bool CMangaKeyState::OnlyAlt() const { return keys_->OnlyKeyHeld(VK_MENU); }

bool CMangaKeyState::SpaceCtrlAlt() const {
  return keys_->HeldExactly({VK_SPACE, VK_CONTROL, VK_MENU});
}

bool CMangaKeyState::SpaceCtrl() const { return keys_->HeldExactly({VK_SPACE, VK_CONTROL}); }

bool CMangaKeyState::CtrlPlus() const {
  // Other keys may be down too, so Ctrl and Shift with plus still counts.
  return IsKeyDown(VK_CONTROL) && (IsKeyDown(VK_ADD) || IsKeyDown(VK_OEM_PLUS));
}

bool CMangaKeyState::CtrlMinus() const {
  return IsKeyDown(VK_CONTROL) && (IsKeyDown(VK_SUBTRACT) || IsKeyDown(VK_OEM_MINUS));
}

bool CMangaKeyState::EscapeDown() const { return IsKeyDown(VK_ESCAPE); }

}  // namespace gesk
