#pragma once

// One colour of a palette, with its name; the palette panel keeps a list of
// them per palette and hands one to the palette view.

#include <cstdint>
#include <string>

namespace gesk {

struct CMangaPalette {
  uint32_t color = 0;           // 0xAARRGGBB
  std::string name = "NONAME";  // Shift_JIS
};

}  // namespace gesk
