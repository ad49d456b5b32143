#pragma once

// Single lines on tiled images: anti-aliased with an opacity ramp into 32-
// and 8-bit images, plain into 1-bit ones. The ends are clipped to the
// image along the major axis; false when the line misses the image.

#include <cstdint>

#include "image/ImageTile.h"

namespace gesk {

// Each step along the major axis splits the opacity between the two pixels
// the line passes between; the opacity runs from opacity0 to opacity1.
bool DrawLineAA(CImageTile32& image, double x0, double y0, int opacity0, double x1, double y1,
                int opacity1, uint32_t color);
bool DrawLineAA(CImageTile8& image, double x0, double y0, int opacity0, double x1, double y1,
                int opacity1, uint8_t value);
bool DrawLineAAInt(CImageTile8& image, int x0, int y0, int x1, int y1, uint8_t value, int opacity);
// One pixel per step along the major axis, the minor coordinate rounded.
bool DrawLine(CImageTile1& image, double x0, double y0, double x1, double y1, int bit, int opacity);

}  // namespace gesk
