#pragma once

// Plain memory as the blurs take it: a pixel plane and a selection mask.

#include <cstdint>

namespace gesk {

// A plain pixel plane: rows of `stride` pixels, top row first.
template <class P>
struct TPlaneRef {
  P* px = nullptr;
  int width = 0, height = 0, stride = 0;
};

// A selection mask over plain memory; the weight of image pixel (x, y) is the
// mask's value at (x + offsetX, y + offsetY), 0 outside the mask.
struct TMaskRef {
  const uint8_t* px = nullptr;
  int width = 0, height = 0, stride = 0;
  int offsetX = 0, offsetY = 0;
};

}  // namespace gesk
