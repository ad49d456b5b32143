#pragma once

#include <cstdint>

namespace gesk {

// Colours of the window system's own furniture, in COLORREF byte order
// (0x00BBGGRR), which is how the settings and panels have always taken them.
class CSystemColors {
 public:
  virtual ~CSystemColors() = default;
  virtual uint32_t MenuBarColorRef() = 0;
};

// A fixed light grey, the usual menu bar of a desktop theme; tests can set it.
class CHeadlessSystemColors : public CSystemColors {
 public:
  static constexpr uint32_t kDefaultMenuBar = 0x00F0F0F0u;

  uint32_t MenuBarColorRef() override { return menuBar_; }
  void SetMenuBarColorRef(uint32_t value) { menuBar_ = value; }

 private:
  uint32_t menuBar_ = kDefaultMenuBar;
};

}  // namespace gesk
