#pragma once

#include <array>

namespace gesk {

// Whether a key is held, by Windows virtual-key code (platform/VirtualKeys.h).
// Codes outside 0..255 are never down.
class CKeyState {
 public:
  virtual ~CKeyState() = default;
  virtual bool IsKeyDown(int virtualKey) const = 0;
};

// A table of held keys. The program's key tracker feeds it from the window
// system's key events; tests set keys directly.
class CKeyStateTable : public CKeyState {
 public:
  bool IsKeyDown(int virtualKey) const override;

  // Out-of-range codes are ignored.
  void SetKeyDown(int virtualKey, bool down);
  void ReleaseAll();

 private:
  std::array<bool, 256> down_{};
};

}  // namespace gesk
