#pragma once

// The colour filters of 32-bit layers: hue/saturation/value and colour
// balance, over the tiles of a filter region (filters/TileWalk.h). Under a
// mask the new colour is blended over the pixel by the mask value with the
// pixel's own alpha (BlendPixelOverOpaque), so transparent pixels are left.

#include <cstdint>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// The integer steps of one HSV change: hue in tenths of a degree, the
// factors in thousandths, each the exact product truncated (3 x 0.01 gives 29).
struct THsvShift {
  int hue = 0;
  int saturation = 1000;
  int value = 1000;
};
// hue in degrees (0..360), factors 1.0 = unchanged.
THsvShift MakeHsvShift(double hue, double saturation, double value);
// One pixel: the hue turned (greys keep none), saturation at most 1000 and
// value at most 255 after scaling; alpha kept.
uint32_t ShiftHsvPixel(uint32_t pixel, const THsvShift& shift);

// Without a mask every pixel of the allocated tiles is converted, also
// transparent ones (their alpha stays 0).
void FilterHSV32(const TFilterArea* area, CImageTile32& image, double hue, double saturation,
                 double value);

// Colour balance: the six amounts (0..255) and the mode (0 composite, 1 add,
// 2 subtract; any other leaves the colours).
struct TBalanceParams {
  int red = 0;
  int yellow = 0;
  int green = 0;
  int cyan = 0;
  int blue = 0;
  int magenta = 0;
  int mode = 0;
};

// One pixel in place: the colours of the amounts above 0, in the order red,
// yellow, green, cyan, blue, magenta, each at opacity (w x amount) >> 9,
// where w is highest (128) in the mid tones of the pixel's lightness L;
// pixels with L <= 1 or L >= 254 stay as they are.
void AdjustBalancePixel(uint32_t& pixel, const TBalanceParams& params);

// Pixels with alpha 0 are left in every path.
void FilterBalance32(const TFilterArea* area, CImageTile32& image, const TBalanceParams& params);

}  // namespace gesk
