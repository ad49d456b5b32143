#pragma once

#include <cstdint>

#include "image/Image32.h"

namespace gesk {

// Anti-aliased line whose opacity runs from a0 at (x0, y0) to a1 at
// (x1, y1). Each step along the major axis splits the opacity between the
// two pixels the line passes between. False when the line misses the image.
bool DrawAALineRamp(CImage32& image, double x0, double y0, uint8_t a0, double x1, double y1,
                    uint8_t a1, uint32_t color);

// The same with one opacity at both ends.
bool DrawAALine(CImage32& image, int x0, int y0, int x1, int y1, uint32_t color, uint8_t opacity);

}  // namespace gesk
