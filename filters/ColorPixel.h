#pragma once

// The one-pixel rules of the colour filters: the HSV change and the colour
// balance. The row kernels (filters/ColorRows.h) and the tile filters
// (filters/ColorFilters.h) give the bits of these.

#include <cstdint>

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

// The colour balance steps of one parameter set: the amounts above 0 with
// their colours, in the order red, yellow, green, cyan, blue, magenta; none
// for a mode other than 0 (composite), 1 (add) or 2 (subtract).
struct TBalanceSteps {
  int count = 0;
  int mode = 0;
  int amount[6] = {};
  uint32_t colour[6] = {};
};

TBalanceSteps MakeBalanceSteps(const TBalanceParams& params);

// What the steps make of each channel at the opacities the dialog gives,
// worked out once on first use.
struct TBalanceTable;
const TBalanceTable& BalanceTable();
// AdjustBalancePixel with the steps made and the table at hand.
uint32_t BalancePixel(uint32_t pixel, const TBalanceSteps& steps, const TBalanceTable& table);

}  // namespace gesk
